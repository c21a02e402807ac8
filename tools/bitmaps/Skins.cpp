// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/Skins.h"

#include "tools/bitmaps/PixelFont.h"

#include <array>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

// Paints three complete skins, each as a header, two buttons and a back picture returned together
// in a Skin. A ground is shaded by row or pixel first and details are laid over it; in the header
// and the back picture the edges come last, so that they cover whatever reached the border. Title,
// frames and glyphs come from shared helpers. Where a picture looks random, it draws on a
// generator with a fixed seed local to the function, so the numbers repeat on each run.
Skin oceanSkin()
{
    const Rgb foam { 170, 235, 250 };
    const Rgb deep { 2, 24, 62 };
    Canvas header(WindowWidth, HeaderHeight, {});
    header.forEach([](int, int y, Rgb) { return mix({ 30, 140, 196 }, { 4, 62, 124 }, y / 18.0); });
    const int left = titleLeft();
    const int right = left + textWidth(Title, TitleSpacing) - 1;
    for (auto [x0, x1] : { std::pair { 5, left - 6 }, { right + 6, TitleAreaEnd - 3 } }) {
        for (int x = x0; x <= x1; ++x) {
            // One wave is 9 pixels long, and lround puts the upper line on rows 6 to 9 and the
            // lower one on rows 10 to 13.
            const double wave = std::sin((x - x0) * 2 * std::numbers::pi / 9.0);
            header.set(x, int(std::lround(7.5 + 1.2 * wave)), { 120, 215, 240 });
            header.set(x, int(std::lround(11.5 + 1.2 * wave)), { 70, 170, 215 });
        }
    }
    drawShadowedText(header, left, TitleTop, Title, TitleSpacing, White, { 0, 30, 70 });
    header.hline(0, WindowWidth - 1, 0, foam);
    header.vline(0, 0, HeaderHeight - 1, foam);
    header.vline(WindowWidth - 1, 0, HeaderHeight - 1, deep);

    // Both buttons start from the same ground; the glyphs drawn afterwards tell them apart.
    auto button = [&]() {
        Canvas c(15, 16, {});
        c.forEach([](int, int y, Rgb) { return mix({ 70, 180, 220 }, { 10, 90, 150 }, y / 15.0); });
        raisedEdge(c, foam, deep, { 10, 70, 120 });
        return c;
    };
    Canvas min = button();
    Canvas close = button();
    drawButtonGlyphs(min, close, White, { 0, 40, 80 });

    Canvas back(WindowWidth, BackHeight, {});
    back.forEach([](int x, int y, Rgb) {
        Rgb water = mix({ 24, 116, 170 }, { 6, 34, 82 }, y / 126.0);
        // Faint slanted light from the surface.
        const double ray = std::sin((x + y * 0.45) * 2 * std::numbers::pi / 46.0);
        // Only the crest of the sine lightens the water, by at most 0.25 * 0.5 = 0.125 of the way,
        // fading to nothing at row 126.
        if (ray > 0.75)
            water = mix(water, { 90, 180, 215 }, (ray - 0.75) * 0.5 * (1 - y / 126.0));
        return water;
    });
    // Sand under the program line.
    back.forEach([](int x, int y, Rgb p) {
        const double top = 119.5 + 1.2 * std::sin(x * 2 * std::numbers::pi / 37.0);
        if (y < top)
            return p;
        // Since 7 and 11 share no factor, one pixel in eleven along a row is dark, and the 13
        // shifts the pattern from row to row.
        return ((x * 7 + y * 13) % 11 == 0) ? Rgb { 160, 130, 80 } : Rgb { 196, 170, 112 };
    });
    // Weed rising on both sides.
    const Rgb weed { 24, 150, 110 };
    const Rgb weedDark { 10, 96, 72 };
    for (auto [x0, height, phase] : { std::tuple { 6, 62, 0.0 }, { 14, 44, 1.7 }, { 48, 30, 0.9 },
             { 160, 70, 2.4 }, { 167, 40, 0.4 }, { 126, 34, 1.2 } }) {
        for (int i = 0; i <= height; ++i) {
            const int y = 124 - i;
            // The stem sways once in 22 rows; phase sets where in the sway it starts.
            const int x = x0 + int(std::lround(2.5 * std::sin(i * 2 * std::numbers::pi / 22.0 + phase)));
            back.set(x, y, weed);
            back.set(x + 1, y, weedDark);
        }
    }
    // Bubbles: a ring with a glint.
    for (auto [x, y, r] : { std::tuple { 30, 20, 4 }, { 38, 34, 2 }, { 27, 46, 3 }, { 42, 58, 2 },
             { 22, 70, 2 }, { 34, 84, 3 }, { 140, 16, 3 }, { 152, 30, 4 }, { 138, 45, 2 }, { 158, 52, 2 },
             { 146, 76, 3 }, { 134, 92, 2 }, { 64, 10, 2 }, { 112, 12, 2 } }) {
        back.circle(x, y, r, foam);
        back.set(x - r / 2, y - r / 2, White);
    }
    // A small fish on each side.
    auto fish = [&](int x, int y, int dir, Rgb body) {
        // dir is 1 for a fish facing right and -1 for one facing left; it mirrors tail and eye
        // about x, while the body outline is symmetric.
        back.path(ellipse({ double(x), double(y) }, 5, 2.5, 0), body);
        back.line(x - dir * 5, y, x - dir * 8, y - 3, body);
        back.line(x - dir * 5, y, x - dir * 8, y + 3, body);
        back.vline(x - dir * 8, y - 3, y + 3, body);
        back.set(x + dir * 3, y - 1, body);
    };
    fish(16, 96, 1, { 250, 170, 60 });
    fish(136, 64, -1, { 250, 210, 80 });
    backFrame(back, { 110, 196, 228 }, { 0, 16, 44 });
    return { header, min, close, back };
}

Skin emberSkin()
{
    const Rgb glow { 255, 176, 64 };
    const Rgb soot { 24, 2, 0 };
    Canvas header(WindowWidth, HeaderHeight, {});
    // With 19 rows and 18 steps each row has its own level, so the ground uses up to 19 colours.
    header.forEach([](int, int y, Rgb) { return mix({ 122, 26, 4 }, { 52, 6, 0 }, stepped(y / 18.0, 18)); });
    const int left = titleLeft();
    const int right = left + textWidth(Title, TitleSpacing) - 1;
    for (int y : { 7, 10 }) {
        for (auto [x0, x1] : { std::pair { 6, left - 6 }, { right + 6, TitleAreaEnd - 4 } }) {
            header.hline(x0, x1, y, soot);
            header.hline(x0 + 1, x1 + 1, y + 1, { 230, 112, 24 });
        }
    }
    drawShadowedText(header, left, TitleTop, Title, TitleSpacing, { 255, 222, 90 }, soot);
    header.hline(0, WindowWidth - 1, 0, glow);
    header.vline(0, 0, HeaderHeight - 1, glow);
    header.vline(WindowWidth - 1, 0, HeaderHeight - 1, soot);

    auto button = [&]() {
        Canvas c(15, 16, {});
        c.forEach([](int, int y, Rgb) { return mix({ 150, 40, 8 }, { 70, 10, 0 }, stepped(y / 15.0, 15)); });
        raisedEdge(c, glow, soot, { 60, 8, 0 });
        return c;
    };
    Canvas min = button();
    Canvas close = button();
    drawButtonGlyphs(min, close, { 255, 222, 90 }, soot);

    Canvas back(WindowWidth, BackHeight, {});
    // 24 steps give 25 levels over 127 rows, about five rows each, which leaves palette room for
    // the flames.
    back.forEach([](int, int y, Rgb) { return mix({ 36, 6, 2 }, { 92, 18, 0 }, stepped(y / 126.0, 24)); });
    // Tongues of flame (centre, half width at the base, height), tall at the sides
    // and low under the fields. Each narrows towards its tip and sways a little; a
    // pixel glows the more the deeper inside a tongue it lies.
    const std::array<std::array<double, 3>, 19> tongues { {
        { 2, 12, 70 },
        { 16, 11, 56 },
        { 27, 12, 80 },
        { 41, 11, 50 },
        { 52, 10, 30 },
        { 64, 9, 16 },
        { 76, 9, 12 },
        { 88, 9, 14 },
        { 100, 9, 12 },
        { 112, 9, 16 },
        { 124, 10, 30 },
        { 134, 11, 48 },
        { 146, 12, 78 },
        { 159, 11, 58 },
        { 172, 12, 72 },
        { 8, 8, 40 },
        { 35, 7, 34 },
        { 140, 7, 30 },
        { 166, 8, 38 },
    } };
    const std::array<Rgb, 5> flame { Rgb { 255, 244, 170 }, { 255, 200, 50 }, { 246, 120, 12 },
        { 196, 44, 0 }, { 120, 18, 0 } };
    back.forEach([&](int x, int y, Rgb p) {
        const double up = BackHeight - 1 - y;
        // Holds the strongest glow of the tongues covering this pixel, so overlapping tongues do
        // not add up. Inside this lambda the name hides the colour glow.
        double glow = 0;
        for (const auto& [centre, halfWidth, tall] : tongues) {
            // Also keeps rise below 1, so width stays above zero for the division by it.
            if (up >= tall)
                continue;
            const double rise = up / tall;
            const double sway = 2.5 * rise * std::sin(up * 0.18 + centre);
            const double width = halfWidth * std::pow(1 - rise, 0.75);
            const double d = std::abs(x - centre - sway) / width;
            if (d < 1)
                glow = std::max(glow, (1 - d * d) * (1 - 0.8 * rise));
        }
        if (glow <= 0)
            return p;
        // A glow of 0.7 is stepped to 11/16, so t is 0.3125, scaled is 1.25, and the colour lies a
        // quarter of the way from flame[1] to flame[2].
        const double t = 1 - stepped(glow, 16);
        const double scaled = t * (flame.size() - 1);
        // A faint glow can step to 0 and give scaled = 4; the min keeps band at 3, so band + 1
        // stays inside flame.
        const std::size_t band = std::min(flame.size() - 2, std::size_t(scaled));
        return mix(flame[band], flame[band + 1], scaled - double(band));
    });
    // Sparks drifting up.
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        // Unsigned arithmetic wraps, so the overflow is well defined. With a 32-bit unsigned the
        // first x comes out as 122.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int i = 0; i < 70; ++i) {
        const int x = int(next(WindowWidth));
        const int y = int(next(90));
        // Sparks over columns 56 to 121 are kept only in the top five rows. A dropped spark takes
        // no further numbers, so changing this test alters the sparks after it.
        const bool side = x < 56 || x > 121;
        if (!side && y > 4)
            continue;
        back.set(x, y, next(3) == 0 ? Rgb { 255, 240, 150 } : Rgb { 255, 150, 30 });
        if (next(4) == 0)
            back.set(x, y + 1, { 180, 60, 0 });
    }
    backFrame(back, { 220, 110, 30 }, soot);
    return { header, min, close, back };
}

Skin nightSkin()
{
    const Rgb sky { 10, 18, 58 };
    const Rgb edgeLight { 96, 116, 176 };
    const Rgb edgeDark { 0, 0, 12 };
    // One sequence serves the header and then the back picture, so changing the header's star
    // count moves the stars of the back too.
    unsigned seed = 777;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto stars = [&](Canvas& c, int count, int maxX, int maxY) {
        for (int i = 0; i < count; ++i) {
            const int x = int(next(unsigned(maxX)));
            const int y = int(next(unsigned(maxY)));
            // Kind 0 is a bright star with four dimmer arms, 1 to 4 are lighter dots and 5 to 9
            // darker ones.
            const unsigned kind = next(10);
            if (kind == 0) {
                c.set(x, y, White);
                c.set(x - 1, y, { 120, 130, 190 });
                c.set(x + 1, y, { 120, 130, 190 });
                c.set(x, y - 1, { 120, 130, 190 });
                c.set(x, y + 1, { 120, 130, 190 });
            } else {
                c.set(x, y, kind < 5 ? Rgb { 200, 205, 230 } : Rgb { 140, 150, 200 });
            }
        }
    };

    Canvas header(WindowWidth, HeaderHeight, sky);
    stars(header, 40, TitleAreaEnd, HeaderHeight);
    const int left = titleLeft();
    // Clears columns 46 to 90 and rows 4 to 13, so no star touches the title or its shadow.
    header.fillRect(left - 3, TitleTop - 1, textWidth(Title, TitleSpacing) + 6, GlyphHeight + 3, sky);
    drawShadowedText(header, left, TitleTop, Title, TitleSpacing, { 235, 235, 245 }, edgeDark);
    header.hline(0, WindowWidth - 1, 0, edgeLight);
    header.vline(0, 0, HeaderHeight - 1, edgeLight);
    header.vline(WindowWidth - 1, 0, HeaderHeight - 1, edgeDark);

    auto button = [&]() {
        Canvas c(15, 16, { 30, 40, 96 });
        raisedEdge(c, edgeLight, edgeDark, { 16, 22, 64 });
        return c;
    };
    Canvas min = button();
    Canvas close = button();
    drawButtonGlyphs(min, close, { 235, 235, 245 }, edgeDark);

    Canvas back(WindowWidth, BackHeight, sky);
    // A lighter band of sky towards the horizon, in a few flat steps.
    back.forEach([&](int, int y, Rgb p) {
        // Rows 71 to 76 still round to level 0 and stay sky; row 77 is the first lighter one.
        return y > 70 ? mix(sky, { 36, 46, 110 }, stepped((y - 70) / 50.0, 4)) : p;
    });
    stars(back, 150, WindowWidth, 100);
    // Crescent moon: a bright disc with a sky disc taken out of it.
    back.disc(150, 22, 11, { 250, 240, 190 });
    back.disc(155, 18, 10, sky);
    back.disc(150, 22, 11.6, sky);
    back.disc(150, 22, 11, { 250, 240, 190 });
    // The cut-out lies about 6.5 pixels up and to the right of the moon's centre, which leaves a
    // crescent some 7.5 pixels thick at the lower left.
    back.disc(155.5, 18.5, 10, sky);
    // Hills and pines.
    const Rgb hill { 8, 34, 30 };
    const Rgb hillNear { 2, 14, 12 };
    for (int x = 0; x < WindowWidth; ++x) {
        const int far = int(std::lround(100 + 7 * std::sin(x * 0.035 + 0.8) + 3 * std::sin(x * 0.11)));
        back.vline(x, far, BackHeight - 1, hill);
        // Drawn after the far hill in each column, so it covers it. Near tops lie between rows 105
        // and 119, far ones between 90 and 110.
        const int near = int(std::lround(112 + 5 * std::sin(x * 0.05 + 2.5) + 2 * std::sin(x * 0.17)));
        back.vline(x, near, BackHeight - 1, hillNear);
    }
    for (auto [x, base, h] : { std::tuple { 12, 108, 26 }, { 22, 110, 18 }, { 40, 106, 14 }, { 134, 104, 16 },
             { 156, 109, 28 }, { 166, 111, 20 } }) {
        for (int i = 0; i < h; ++i) {
            // The first term grows over six rows and then drops back, which gives the jagged
            // tiers: for h = 26, half is 5 at i = 5 and 3 at i = 6.
            const int half = (i % 6) * (h - i) / (2 * h) + (h - i) / 6;
            back.hline(x - half, x + half, base - i, hillNear);
        }
        back.vline(x, base - h, base + 6, hillNear);
    }
    // A lit window in a cottage on the far hill.
    for (int i = 0; i <= 5; ++i)
        back.hline(110 + i, 120 - i, 88 - i, hillNear);
    // The wall shares row 88 with the lowest roof line and ends at row 95, where it meets the far
    // hill.
    back.fillRect(111, 88, 9, 8, hillNear);
    back.fillRect(112, 90, 2, 2, { 255, 214, 90 });
    back.fillRect(117, 90, 2, 2, { 255, 214, 90 });
    backFrame(back, edgeLight, edgeDark);
    return { header, min, close, back };
}
