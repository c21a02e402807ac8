// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

// The drag strip of the clock window's header, as an offset from the window's top-left
// corner: 2 to 134 pixels across and 2 to 11 down, both ends included. It is fixed in
// pixels, whatever the size of the skin's header picture, and ends left of the two
// picture buttons, which start 140 pixels across.
constexpr bool inDragZone(int dx, int dy)
{
    return dx > 1 && dx < 135 && dy > 1 && dy < 12;
}
