// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/PixelFont.h"

#include <map>
#include <vector>

namespace {

// Measures and draws short texts from letters held as rows of characters, where a '#' is a pixel
// to paint. textWidth and drawText look letters up in the same map and step by the same rule, so a
// measured width matches the drawn one. A letter missing from the map makes at() throw
// std::out_of_range.
const std::map<char, std::vector<std::string>>& glyphs()
{
    static const std::map<char, std::vector<std::string>> font {
        { 'S', { ".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###." } },
        { 'o', { ".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###." } },
        { 'l', { "##.", ".#.", ".#.", ".#.", ".#.", ".#.", "###" } },
        { 'v', { ".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.." } },
        { 'a', { ".....", ".....", ".###.", "....#", ".####", "#...#", ".####" } },
        { 'n', { ".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#" } },
        { 'e', { ".....", ".....", ".###.", "#...#", "#####", "#....", ".###." } },
    };
    return font;
}

}

int textWidth(const std::string& text, int spacing)
{
    int width = 0;
    for (char ch : text)
        width += int(glyphs().at(ch).front().size()) + spacing;
    // Takes off the gap counted after the last letter: "Solvane" with spacing 1 sums to 40 and
    // gives 39.
    return text.empty() ? 0 : width - spacing;
}

void drawText(Canvas& canvas, int x, int y, const std::string& text, int spacing, Rgb c)
{
    for (char ch : text) {
        const std::vector<std::string>& rows = glyphs().at(ch);
        for (int j = 0; j < int(rows.size()); ++j)
            for (int i = 0; i < int(rows[j].size()); ++i)
                if (rows[j][i] == '#')
                    canvas.set(x + i, y + j, c);
        x += int(rows.front().size()) + spacing;
    }
}

void drawShadowedText(Canvas& canvas, int x, int y, const std::string& text, int spacing, Rgb ink, Rgb shadow)
{
    // The shadow goes first so that the ink covers it where the two overlap.
    drawText(canvas, x + 1, y + 1, text, spacing, shadow);
    drawText(canvas, x, y, text, spacing, ink);
}
