// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/BuiltinPictures.h"

#include "tools/bitmaps/PixelFont.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Paints the clock window's built-in pictures, the About window's clock and the program icon,
// pixel by pixel on Canvas objects. builtInSkin gathers the header, the two buttons and the
// flowered back; clockPicture and iconPicture stand alone. The flower helpers turn curves into
// outlines in one ink and take positions in canvas pixels, with y growing downwards. Painting
// order matters throughout: later shapes cover earlier ones, which is how shadows, rims and
// outlines come about.
Canvas builtInHeader()
{
    Canvas c(WindowWidth, HeaderHeight, Gray);
    c.hline(0, WindowWidth - 1, 0, White);
    c.vline(0, 0, HeaderHeight - 1, White);
    c.vline(WindowWidth - 1, 0, HeaderHeight - 1, Black);

    const int left = titleLeft();
    const int right = left + textWidth(Title, TitleSpacing) - 1;
    drawShadowedText(c, left, TitleTop, Title, TitleSpacing, White, Black);
    // Engraved double rules: a dark groove line with a light line under it.
    for (int y : { 7, 10 }) {
        // One stretch on each side of the title, keeping clear of it by a few pixels. The light
        // line is shifted one pixel right as well as down, like a shadow.
        for (auto [x0, x1] : { std::pair { 6, left - 6 }, { right + 6, TitleAreaEnd - 4 } }) {
            c.hline(x0, x1, y, Black);
            c.hline(x0 + 1, x1 + 1, y + 1, White);
        }
    }
    return c;
}

Canvas builtInMin()
{
    Canvas c(17, 17, Silver);
    raisedEdge(c, White, Black, Gray);
    // The grey bar goes first, one pixel right and down. The black one then covers all of it but
    // row 13 and the pixel at (11, 12), which remain as the shadow.
    c.fillRect(5, 12, 7, 2, Gray);
    c.fillRect(4, 11, 7, 2, Black);
    return c;
}

Canvas builtInClose()
{
    Canvas c(15, 16, Silver);
    raisedEdge(c, White, Black, Gray);
    // Same shadow trick as in builtInMin: grey first, black one pixel up and left.
    drawCross(c, 4, 5, 7, Gray);
    drawCross(c, 3, 4, 7, Black);
    return c;
}

// Loose outline flowers in one ink, in the parts of the back picture that the
// clock fields and captions leave free.
void drawDaisy(Canvas& c, Point centre, int petals, double length, double width, double turn, Rgb ink)
{
    for (int i = 0; i < petals; ++i) {
        const double angle = turn + 2 * std::numbers::pi * i / petals;
        // Distance from the flower's middle to the middle of a petal. With length 8 it is 6.5, so
        // petals span 2.5 to 10.5 and start just outside the centre ring of radius 2.
        const double reach = 2.5 + length / 2;
        c.path(ellipse({ centre.x + reach * std::cos(angle), centre.y + reach * std::sin(angle) }, length / 2,
                   width / 2, angle),
            ink);
    }
    c.circle(int(std::lround(centre.x)), int(std::lround(centre.y)), 2, ink);
}

void drawLeaf(Canvas& c, Point base, Point tip, double bulge, Rgb ink)
{
    const double dx = tip.x - base.x;
    const double dy = tip.y - base.y;
    // The line from base to tip turned by a quarter and scaled by bulge. It is not normalised, so
    // a longer leaf is also wider: base (23, 72), tip (8, 58) and bulge 0.25 give (3.5, -3.75).
    const Point normal { -dy * bulge, dx * bulge };
    const Point a { base.x + dx / 3, base.y + dy / 3 };
    const Point b { base.x + 2 * dx / 3, base.y + 2 * dy / 3 };
    // The two edges push the control points to opposite sides of the axis. A cubic curve reaches
    // only three quarters of that offset, so the leaf is slimmer than the normal suggests.
    c.path(bezier(base, { a.x + normal.x, a.y + normal.y }, { b.x + normal.x, b.y + normal.y }, tip), ink);
    c.path(bezier(base, { a.x - normal.x, a.y - normal.y }, { b.x - normal.x, b.y - normal.y }, tip), ink);
    // The vein: all four points lie on the axis, which makes it straight, and it stops at 80% of
    // the way to the tip.
    c.path(bezier(base, a, b, { base.x + dx * 0.8, base.y + dy * 0.8 }), ink);
}

// All offsets are fractions of size measured up from bottom, the lowest point of the cup, so the
// flower scales as a whole.
void drawTulip(Canvas& c, Point bottom, double size, Rgb ink)
{
    const double s = size;
    const Point left { bottom.x - s * 0.55, bottom.y - s * 0.9 };
    const Point right { bottom.x + s * 0.55, bottom.y - s * 0.9 };
    c.path(bezier(bottom, { bottom.x - s * 0.6, bottom.y }, { bottom.x - s * 0.6, bottom.y - s * 0.5 }, left),
        ink);
    c.path(
        bezier(bottom, { bottom.x + s * 0.6, bottom.y }, { bottom.x + s * 0.6, bottom.y - s * 0.5 }, right),
        ink);
    // Three pointed petals along the top.
    const Point mid { bottom.x, bottom.y - s * 0.95 };
    c.path(bezier(left, { left.x + s * 0.1, left.y + s * 0.2 }, { bottom.x - s * 0.3, bottom.y - s * 0.6 },
               { bottom.x - s * 0.2, bottom.y - s * 0.6 }),
        ink);
    c.path(bezier(right, { right.x - s * 0.1, right.y + s * 0.2 }, { bottom.x + s * 0.3, bottom.y - s * 0.6 },
               { bottom.x + s * 0.2, bottom.y - s * 0.6 }),
        ink);
    // This curve and the next both end in mid, which closes the middle petal in a point slightly
    // above the side corners.
    c.path(bezier({ bottom.x - s * 0.25, bottom.y - s * 0.45 }, { bottom.x - s * 0.2, bottom.y - s * 0.8 },
               mid, mid),
        ink);
    c.path(bezier({ bottom.x + s * 0.25, bottom.y - s * 0.45 }, { bottom.x + s * 0.2, bottom.y - s * 0.8 },
               mid, mid),
        ink);
}

void drawBell(Canvas& c, Point top, double size, Rgb ink)
{
    const double s = size;
    c.path(bezier(top, { top.x - s * 0.5, top.y + s * 0.1 }, { top.x - s * 0.4, top.y + s * 0.7 },
               { top.x - s * 0.7, top.y + s }),
        ink);
    c.path(bezier(top, { top.x + s * 0.5, top.y + s * 0.1 }, { top.x + s * 0.4, top.y + s * 0.7 },
               { top.x + s * 0.7, top.y + s }),
        ink);
    // The rim bows upwards: its middle lies 0.85 of the size below top, its ends a full size
    // below.
    c.path(bezier({ top.x - s * 0.7, top.y + s }, { top.x - s * 0.3, top.y + s * 0.8 },
               { top.x + s * 0.3, top.y + s * 0.8 }, { top.x + s * 0.7, top.y + s }),
        ink);
}

void drawFlowers(Canvas& c, Rgb ink)
{
    // Left: a tall daisy with a leaf, a tulip and a drooping bell.
    c.path(bezier({ 20, 37 }, { 18, 60 }, { 28, 80 }, { 24, 104 }), ink);
    drawDaisy(c, { 20, 28 }, 8, 8, 4, 0.2, ink);
    drawLeaf(c, { 23, 72 }, { 8, 58 }, 0.25, ink);
    c.path(bezier({ 43, 62 }, { 44, 78 }, { 36, 90 }, { 30, 104 }), ink);
    drawTulip(c, { 43, 63 }, 13, ink);
    drawLeaf(c, { 37, 88 }, { 50, 80 }, 0.25, ink);
    c.path(bezier({ 8, 104 }, { 6, 90 }, { 8, 80 }, { 14, 74 }), ink);
    drawBell(c, { 10, 76 }, 5, ink);

    // Right: a round daisy on a curved stem, a tulip and a bud.
    c.path(bezier({ 149, 48 }, { 152, 70 }, { 142, 86 }, { 146, 104 }), ink);
    drawDaisy(c, { 149, 38 }, 6, 9, 5, -0.3, ink);
    drawLeaf(c, { 148, 70 }, { 165, 62 }, 0.25, ink);
    c.path(bezier({ 130, 76 }, { 131, 88 }, { 136, 96 }, { 137, 104 }), ink);
    drawTulip(c, { 130, 77 }, 12, ink);
    c.path(bezier({ 166, 104 }, { 168, 95 }, { 164, 88 }, { 166, 82 }), ink);
    // A bud, tilted by -1.4 radians to stand almost upright; its lower end meets the stem's end
    // near y = 82.
    c.path(ellipse({ 166, 78 }, 4, 2.5, -1.4), ink);

    // Small sprigs beside the "Time" caption.
    c.path(bezier({ 66, 22 }, { 64, 16 }, { 62, 10 }, { 60, 6 }), ink);
    drawLeaf(c, { 64, 16 }, { 70, 10 }, 0.3, ink);
    c.path(bezier({ 108, 22 }, { 110, 16 }, { 112, 10 }, { 115, 6 }), ink);
    drawLeaf(c, { 110, 16 }, { 104, 9 }, 0.3, ink);

    // Tufts of grass below the program line, each three blades fanning out.
    for (int x : { 12, 30, 47, 64, 85, 102, 119, 138, 156 }) {
        c.line(x, 124, x - 2, 119, ink);
        c.line(x + 1, 124, x + 1, 120, ink);
        c.line(x + 2, 124, x + 4, 120, ink);
    }
}

Canvas builtInBack()
{
    Canvas c(WindowWidth, BackHeight, Silver);
    // Flowers come before the frame, so the frame stays whole wherever they touch it.
    drawFlowers(c, Gray);
    backFrame(c, White, Black);
    return c;
}

}

Skin builtInSkin()
{
    // Filled by position, so the order has to follow Skin's own.
    return { builtInHeader(), builtInMin(), builtInClose(), builtInBack() };
}

Canvas clockPicture()
{
    Canvas c(50, 50, Silver);
    c.circle(25, 25, 20, Black);
    c.vline(25, 10, 25, Black);
    c.hline(25, 40, 25, Black);
    // Marks of 3 x 3 pixels centred 18 from the middle, so they end one pixel short of the ring at
    // 20.
    for (auto [x, y] : { std::pair { 25, 7 }, { 43, 25 }, { 25, 43 }, { 7, 25 } })
        c.fillRect(x - 1, y - 1, 3, 3, Maroon);
    return c;
}

Canvas iconPicture()
{
    Canvas c(32, 32, Silver);
    // A centre halfway between pixels makes the clock symmetric on an even grid: column x mirrors
    // to 31 - x, and marks two pixels wide sit exactly in the middle.
    const double cx = 15.5;
    const double cy = 17.5;
    // Bells, joined by the hammer's bridge.
    for (double bx : { 6.0, 25.0 }) {
        c.disc(bx, 6.0, 4.6, Black);
        // The smaller disc leaves a black outline of the larger one.
        c.disc(bx, 6.0, 3.4, Yellow);
    }
    c.set(5, 4, White);
    c.set(24, 4, White);
    c.fillRect(14, 1, 4, 2, Black);
    c.fillRect(15, 3, 2, 2, Black);
    // Feet.
    for (int i = 0; i < 2; ++i) {
        // Each foot is two parallel lines, mirrored left and right. The inner ends disappear under
        // the case, which is painted later.
        c.line(5 + i, 30, 8 + i, 27, Black);
        c.line(26 - i, 30, 23 - i, 27, Black);
    }
    // Case, rim and face.
    c.disc(cx, cy, 13.6, Black);
    // Each smaller disc leaves a ring of the one before: black edge, red case, black rim, white
    // face.
    c.disc(cx, cy, 12.6, Red);
    // A glint on the red band; these pixels lie more than 10.6 from the centre, so the next disc
    // does not cover them.
    c.set(7, 10, White);
    c.set(8, 9, White);
    c.set(9, 8, White);
    c.disc(cx, cy, 10.6, Black);
    c.disc(cx, cy, 9.6, White);
    // Hour marks: pairs at twelve, three, six and nine, dots between.
    c.fillRect(15, 9, 2, 2, Navy);
    c.fillRect(15, 25, 2, 2, Navy);
    c.fillRect(7, 17, 2, 2, Navy);
    c.fillRect(23, 17, 2, 2, Navy);
    for (int hour : { 1, 2, 4, 5, 7, 8, 10, 11 }) {
        // Clockwise from twelve, hence sine for x and minus cosine for y. Hour 1 gives 15.5 + 3.8
        // and 17.5 - 6.58, which round to pixel (19, 11).
        const double a = 2 * std::numbers::pi * hour / 12;
        c.set(int(std::floor(cx + 7.6 * std::sin(a) + 0.5)), int(std::floor(cy - 7.6 * std::cos(a) + 0.5)),
            Gray);
    }
    // Hands: the hour hand towards ten, the minute hand towards two, a red second hand.
    c.line(15, 17, 11, 15, Black);
    c.line(15, 18, 11, 16, Black);
    c.line(16, 17, 21, 12, Black);
    c.line(16, 18, 22, 12, Black);
    c.line(16, 18, 19, 24, Red);
    // The hub goes last and hides the starts of all the hands.
    c.fillRect(15, 17, 2, 2, Navy);
    return c;
}
