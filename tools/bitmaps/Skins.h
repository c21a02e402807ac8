// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/WindowParts.h"

// The skins shipped beside the default one, each in another kind of BMP file.

// Ocean: deep water, waves beside the title, bubbles and weed; for 24 bits.
Skin oceanSkin();

// Ember: glowing coals and rising flames; at most 256 colours, for 8 bits.
Skin emberSkin();

// Night: a starry sky with a crescent moon over dark hills; for RLE8.
Skin nightSkin();
