// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/WindowParts.h"

#include "tools/bitmaps/PixelFont.h"

// Places the title and draws the edges and button glyphs that the skins share. Strokes are laid
// over one another, so the order of calls decides which colour wins where they meet.
int titleLeft()
{
    // With the title 39 pixels wide this is (136 - 39) / 2 + 1 = 49.
    return (TitleAreaEnd - textWidth(Title, TitleSpacing)) / 2 + 1;
}

void raisedEdge(Canvas& canvas, Rgb light, Rgb dark, Rgb innerDark)
{
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.hline(0, w - 1, 0, light);
    canvas.vline(0, 0, h - 1, light);
    canvas.hline(1, w - 2, h - 2, innerDark);
    canvas.vline(w - 2, 1, h - 2, innerDark);
    // Dark comes last, so the top-right and bottom-left corners end up dark.
    canvas.hline(0, w - 1, h - 1, dark);
    canvas.vline(w - 1, 0, h - 1, dark);
}

void backFrame(Canvas& canvas, Rgb light, Rgb dark)
{
    const int w = canvas.width();
    const int h = canvas.height();
    for (int i = 0; i < 2; ++i) {
        canvas.vline(i, 0, h - 1 - (2 - i), light);
        canvas.vline(w - 1 - i, 0, h - 1, dark);
        canvas.hline(1 - i, w - 1, h - 1 - i, dark);
    }
}

void drawCross(Canvas& c, int x, int y, int size, Rgb ink)
{
    for (int i = 0; i < size; ++i) {
        c.set(x + i, y + i, ink);
        c.set(x + i + 1, y + i, ink);
        c.set(x + size - 1 - i, y + i, ink);
        c.set(x + size - i, y + i, ink);
    }
}

void drawButtonGlyphs(Canvas& min, Canvas& close, Rgb ink, Rgb shadow)
{
    // Shadow before ink, one pixel down and right, so the ink stays whole.
    min.fillRect(5, 11, 6, 2, shadow);
    min.fillRect(4, 10, 6, 2, ink);
    drawCross(close, 4, 5, 6, shadow);
    drawCross(close, 3, 4, 6, ink);
}
