// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/WindowParts.h"

// The clock window's built-in pictures, in the standard 16 colours; the default skin
// is made of them too.
Skin builtInSkin();

// The About window's picture: a clock face showing three o'clock.
Canvas clockPicture();

// The program icon, 32 x 32 in the standard palette: a red alarm clock showing
// ten past ten, on the silver of the clock window.
Canvas iconPicture();
