// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/Canvas.h"

#include <string>

// What every skin's pictures share: the clock window's measures, the title's place,
// the edges and the button glyphs.

inline constexpr int WindowWidth = 174;
inline constexpr int HeaderHeight = 19;
inline constexpr int BackHeight = 127;
inline const std::string Title = "Solvane";
inline constexpr int TitleSpacing = 1;
// The buttons lie from x = 140 on; the header stays plain there.
inline constexpr int TitleAreaEnd = 136;
inline constexpr int TitleTop = 5;

// The four pictures of a skin.
struct Skin {
    Canvas header;
    Canvas min;
    Canvas close;
    Canvas back;
};

// Where the title starts in the header.
int titleLeft();

// A raised edge one pixel wide: light along top and left, dark along bottom and right.
void raisedEdge(Canvas& canvas, Rgb light, Rgb dark, Rgb innerDark);

// The back picture's frame: two pixels of light on the left, two of dark on the
// right and along the bottom, mitred at the bottom-left corner.
void backFrame(Canvas& canvas, Rgb light, Rgb dark);

// A diagonal cross, two pixels thick, in a box of size + 1 by size pixels at (x, y).
void drawCross(Canvas& c, int x, int y, int size, Rgb ink);

// The glyphs of a skin's two buttons: the hide bar and the close cross, each with its shadow.
void drawButtonGlyphs(Canvas& min, Canvas& close, Rgb ink, Rgb shadow);
