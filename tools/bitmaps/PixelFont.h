// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/Canvas.h"

#include <string>

// A pixel font for the title: capitals seven rows high, small letters five rows high
// on the same base line. It holds the letters of the title only.

// Rows of a line of text.
inline constexpr int GlyphHeight = 7;

// Width in pixels of text set with spacing pixels between the letters.
int textWidth(const std::string& text, int spacing);

// Sets text with its top-left corner at (x, y).
void drawText(Canvas& canvas, int x, int y, const std::string& text, int spacing, Rgb c);

// The text in ink over its shadow, one pixel down and to the right.
void drawShadowedText(
    Canvas& canvas, int x, int y, const std::string& text, int spacing, Rgb ink, Rgb shadow);
