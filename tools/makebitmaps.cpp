// Writes the program's bitmaps into a source tree: the four built-in pictures of the
// clock window, the About window's clock picture and the icon (resources/), and the
// shipped skins (skins/). Everything is drawn pixel by pixel, so the output is the
// same on every run and every machine.
//
//   makebitmaps <source directory>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Draws all pictures as pixels in memory and writes them as BMP files. An Rgb is one pixel and a
// Canvas a grid of them; the drawing functions paint shapes, text and frames onto a Canvas, and
// four encoders turn a finished one into bytes. main takes the pictures through drawing, encoding
// and writeFile, and errors travel to it as exceptions. The ordering of Rgb lets it serve as a map
// key when a palette is collected. Colours limit the choice of encoder: the 4-bit one needs the
// standard palette, the two 8-bit ones at most 256 colours.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend auto operator<=>(const Rgb&, const Rgb&) = default;
};

// Pictures meant for bmp4 may use no colours but these 16, since paletteIndex throws for a colour
// it cannot find.
constexpr Rgb Black { 0, 0, 0 };
constexpr Rgb Maroon { 128, 0, 0 };
constexpr Rgb Green { 0, 128, 0 };
constexpr Rgb Olive { 128, 128, 0 };
constexpr Rgb Navy { 0, 0, 128 };
constexpr Rgb Purple { 128, 0, 128 };
constexpr Rgb Teal { 0, 128, 128 };
constexpr Rgb Gray { 128, 128, 128 };
constexpr Rgb Silver { 192, 192, 192 };
constexpr Rgb Red { 255, 0, 0 };
constexpr Rgb Lime { 0, 255, 0 };
constexpr Rgb Yellow { 255, 255, 0 };
constexpr Rgb Blue { 0, 0, 255 };
constexpr Rgb Fuchsia { 255, 0, 255 };
constexpr Rgb Aqua { 0, 255, 255 };
constexpr Rgb White { 255, 255, 255 };

// The standard Windows 16-colour palette, in its order.
constexpr std::array<Rgb, 16> StandardPalette { Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver,
    Red, Lime, Yellow, Blue, Fuchsia, Aqua, White };

// Blends channel by channel from a (t = 0) to b (t = 1). With t clamped the result stays between
// the two channels, so it fits std::uint8_t; 30 towards 4 at t = 0.5 gives 17.
Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return { channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b) };
}

// t rounded to one of steps + 1 levels, to keep palettes small.
double stepped(double t, int steps)
{
    // For steps = 4, t = 0.3 becomes round(1.2) / 4 = 0.25. steps must not be zero.
    return std::round(std::clamp(t, 0.0, 1.0) * steps) / steps;
}

// A position that may lie between pixels, with y growing downwards; path rounds it just before
// drawing.
struct Point {
    double x = 0;
    double y = 0;
};

// A fixed-size picture held row by row from the top. The shape methods all end in set, which drops
// pixels outside, so shapes may hang over the edge; at has no such check.
class Canvas {
public:
    // width and height must not be negative, as they are turned into an unsigned count.
    Canvas(int width, int height, Rgb ground)
        : m_width(width)
        , m_height(height)
        , m_pixels(std::size_t(width) * std::size_t(height), ground)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // x and y must lie inside the picture. On a canvas 174 wide, (2, 1) is element 176.
    Rgb at(int x, int y) const { return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)]; }

    // Drawing is clipped to the canvas.
    void set(int x, int y, Rgb c)
    {
        if (contains(x, y))
            m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = c;
    }

    // Covers columns x to x + w - 1 and rows y to y + h - 1; a width or height of zero or less
    // paints nothing.
    void fillRect(int x, int y, int w, int h, Rgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                set(i, j, c);
    }

    // Both ends are painted and may come in either order.
    void hline(int x0, int x1, int y, Rgb c)
    {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            set(x, y, c);
    }

    void vline(int x, int y0, int y1, Rgb c)
    {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            set(x, y, c);
    }

    // Bresenham's line in whole numbers, for all directions, with both end pixels painted. From
    // (0, 0) to (4, 2) it paints (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    void line(int x0, int y0, int x1, int y1, Rgb c)
    {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        // dy is held negative, so this one error value serves both axes.
        int err = dx + dy;
        for (;;) {
            set(x0, y0, c);
            // Tested after painting, so a line of no length still leaves one pixel.
            if (x0 == x1 && y0 == y1)
                return;
            // Both tests below need the error from before the x step; reading err again would
            // upset the choice of the y step.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    // Neighbouring segments share their joint pixel, so the outline has no gaps. Fewer than two
    // points paint nothing.
    void path(const std::vector<Point>& points, Rgb c)
    {
        for (std::size_t i = 1; i < points.size(); ++i)
            line(int(std::lround(points[i - 1].x)), int(std::lround(points[i - 1].y)),
                int(std::lround(points[i].x)), int(std::lround(points[i].y)), c);
    }

    // The midpoint circle: one pixel wide, including the four points at distance r
    // straight up, down, left and right of the centre.
    void circle(int cx, int cy, int r, Rgb c)
    {
        // Walks one eighth of the circle and mirrors each point eight ways. For r = 4 the walk is
        // (4, 0), (4, 1), (3, 2), (3, 3), and then x < y ends it.
        int x = r;
        int y = 0;
        int err = 1 - r;
        while (x >= y) {
            for (const auto& [px, py] : { std::pair { x, y }, { y, x }, { -y, x }, { -x, y }, { -x, -y },
                     { -y, -x }, { y, -x }, { x, -y } })
                set(cx + px, cy + py, c);
            ++y;
            // A negative err means the midpoint lies inside the circle, so x stays; otherwise x
            // moves in by one.
            if (err < 0) {
                err += 2 * y + 1;
            } else {
                --x;
                err += 2 * (y - x) + 1;
            }
        }
    }

    // A disc around a centre that may lie between pixels.
    void disc(double cx, double cy, double r, Rgb c)
    {
        // The distance test is strict, so a pixel at exactly r is left out: a disc around (150,
        // 22) with r = 11 stops at column 160, where circle would reach 161.
        for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
            for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                    set(x, y, c);
    }

    // Works in place, row by row. shade gets the pixel's old colour, but reading neighbours from
    // the same canvas would find those above and to the left already replaced.
    void forEach(const std::function<Rgb(int, int, Rgb)>& shade)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                set(x, y, shade(x, y, at(x, y)));
    }

private:
    int m_width;
    int m_height;
    // Holds m_width * m_height colours, set up in the constructor and never resized.
    std::vector<Rgb> m_pixels;
};

// Samples the curve evenly in t, from p0 at t = 0 to p3 at t = 1; p1 and p2 pull it to their side.
// steps must be above zero, since t is divided by it.
std::vector<Point> bezier(Point p0, Point p1, Point p2, Point p3, int steps = 40)
{
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double u = 1 - t;
        points.push_back({ u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y });
    }
    return points;
}

// The outline of an ellipse with semi-axes a (along angle) and b, turned by angle.
std::vector<Point> ellipse(Point centre, double a, double b, double angle, int steps = 48)
{
    std::vector<Point> points;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    // The last point falls on the first again, apart from rounding, so path draws a closed
    // outline.
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        // Turns the point about the origin, then moves it to centre. As y grows downwards, a
        // positive angle turns clockwise on screen.
        points.push_back({ centre.x + x * ca - y * sa, centre.y + x * sa + y * ca });
    }
    return points;
}

// A pixel font for the title: capitals seven rows high, small letters five rows
// high on the same base line.
const std::map<char, std::vector<std::string>>& glyphs()
{
    // Built on the first call and kept. The rows of a letter must be equally long, because the
    // first row alone sets its width; 'l' is 3 wide, the others 5.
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

constexpr int GlyphHeight = 7;

// For "Solvane" with spacing 1 the letters add up to 33 and the gaps to 7; the last gap comes off
// again, which leaves 39. Empty text gives 0 rather than a negative width.
int textWidth(const std::string& text, int spacing)
{
    int width = 0;
    for (char ch : text)
        width += int(glyphs().at(ch).front().size()) + spacing;
    return text.empty() ? 0 : width - spacing;
}

// Paints just the '#' pixels, so the ground shows through the rest. x is the function's own copy
// and moves on by letter width plus spacing, the same step as in textWidth.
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
    // In this order the ink covers the shadow where a stroke of one falls on the other.
    drawText(canvas, x + 1, y + 1, text, spacing, shadow);
    drawText(canvas, x, y, text, spacing, ink);
}

// A raised edge one pixel wide: light along top and left, dark along bottom and right.
void raisedEdge(Canvas& canvas, Rgb light, Rgb dark, Rgb innerDark)
{
    const int w = canvas.width();
    const int h = canvas.height();
    // Light first, dark last: the top-right and bottom-left corners are painted twice and end up
    // dark. The innerDark lines start at 1 and so leave the light edge alone.
    canvas.hline(0, w - 1, 0, light);
    canvas.vline(0, 0, h - 1, light);
    canvas.hline(1, w - 2, h - 2, innerDark);
    canvas.vline(w - 2, 1, h - 2, innerDark);
    canvas.hline(0, w - 1, h - 1, dark);
    canvas.vline(w - 1, 0, h - 1, dark);
}

// The back picture's frame: two pixels of light on the left, two of dark on the
// right and along the bottom, mitred at the bottom-left corner.
void backFrame(Canvas& canvas, Rgb light, Rgb dark)
{
    const int w = canvas.width();
    const int h = canvas.height();
    // The first pass paints the outermost column on either side, the second the one next to it.
    // Dark follows light in a pass and wins where they cross.
    for (int i = 0; i < 2; ++i) {
        canvas.vline(i, 0, h - 1 - (2 - i), light);
        canvas.vline(w - 1 - i, 0, h - 1, dark);
        canvas.hline(1 - i, w - 1, h - 1 - i, dark);
    }
}

// The pictures are laid out for these sizes with fixed coordinates, so changing one means moving
// flowers, flames, hills and other details too.
constexpr int WindowWidth = 174;
constexpr int HeaderHeight = 19;
constexpr int BackHeight = 127;
const std::string Title = "Solvane";
constexpr int TitleSpacing = 1;
// The buttons lie from x = 140 on; the header stays plain there.
constexpr int TitleAreaEnd = 136;

// Where the title sits in the header.
int titleLeft()
{
    // (136 - 39) / 2 + 1 = 49, so the title covers columns 49 to 87.
    return (TitleAreaEnd - textWidth(Title, TitleSpacing)) / 2 + 1;
}
constexpr int TitleTop = 5;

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
        // The dark rules run over columns 6 to 43 and 93 to 132, the light ones one column further
        // right, which leaves the title free between them.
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
    // Gray first, then the black bar one pixel up and left, so the gray shows as its shadow.
    c.fillRect(5, 12, 7, 2, Gray);
    c.fillRect(4, 11, 7, 2, Black);
    return c;
}

void drawCross(Canvas& c, int x, int y, int size, Rgb ink)
{
    // Row i carries a pair of pixels from each diagonal, one moving right and the other left as i
    // grows. Size 6 at x = 3 covers columns 3 to 9.
    for (int i = 0; i < size; ++i) {
        c.set(x + i, y + i, ink);
        c.set(x + i + 1, y + i, ink);
        c.set(x + size - 1 - i, y + i, ink);
        c.set(x + size - i, y + i, ink);
    }
}

// The glyphs of a skin's two buttons: the hide bar and the close cross, each with its shadow.
void drawButtonGlyphs(Canvas& min, Canvas& close, Rgb ink, Rgb shadow)
{
    // The coordinates fit the 15 by 16 buttons of the drawn skins; the ink bar covers columns 4 to
    // 9 and rows 10 to 11.
    min.fillRect(5, 11, 6, 2, shadow);
    min.fillRect(4, 10, 6, 2, ink);
    drawCross(close, 4, 5, 6, shadow);
    drawCross(close, 3, 4, 6, ink);
}

Canvas builtInClose()
{
    Canvas c(15, 16, Silver);
    raisedEdge(c, White, Black, Gray);
    // A cross of size 7, one more than drawButtonGlyphs uses, again with the shadow first.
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
        // Distance from the flower's centre to a petal's centre. The petal's inner end lies 2.5
        // from the centre, just outside the ring of radius 2; with length 8 its tip is at 10.5.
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
    // At right angles to the leaf, and bulge times its length. Moving both control points by this
    // swings the curve out by three quarters of it: for a leaf 20 long with bulge 0.25, 3.75
    // pixels on each side.
    const Point normal { -dy * bulge, dx * bulge };
    const Point a { base.x + dx / 3, base.y + dy / 3 };
    const Point b { base.x + 2 * dx / 3, base.y + 2 * dy / 3 };
    c.path(bezier(base, { a.x + normal.x, a.y + normal.y }, { b.x + normal.x, b.y + normal.y }, tip), ink);
    c.path(bezier(base, { a.x - normal.x, a.y - normal.y }, { b.x - normal.x, b.y - normal.y }, tip), ink);
    // All four points lie on the axis, so the vein is straight; it stops at 80 percent of the
    // length.
    c.path(bezier(base, a, b, { base.x + dx * 0.8, base.y + dy * 0.8 }), ink);
}

// All offsets are fractions of size, measured upwards from bottom, so they are subtracted from y.
// With size 13 at (43, 63) the petal tips reach about row 51.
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
    // mid is both the last control point and the end, so this curve and its mirror image below run
    // into one shared tip.
    c.path(bezier({ bottom.x - s * 0.25, bottom.y - s * 0.45 }, { bottom.x - s * 0.2, bottom.y - s * 0.8 },
               mid, mid),
        ink);
    c.path(bezier({ bottom.x + s * 0.25, bottom.y - s * 0.45 }, { bottom.x + s * 0.2, bottom.y - s * 0.8 },
               mid, mid),
        ink);
}

// Hangs down from top: the sides spread to 0.7 * size either way, and the mouth line arches up by
// 0.15 * size in its middle.
void drawBell(Canvas& c, Point top, double size, Rgb ink)
{
    const double s = size;
    c.path(bezier(top, { top.x - s * 0.5, top.y + s * 0.1 }, { top.x - s * 0.4, top.y + s * 0.7 },
               { top.x - s * 0.7, top.y + s }),
        ink);
    c.path(bezier(top, { top.x + s * 0.5, top.y + s * 0.1 }, { top.x + s * 0.4, top.y + s * 0.7 },
               { top.x + s * 0.7, top.y + s }),
        ink);
    c.path(bezier({ top.x - s * 0.7, top.y + s }, { top.x - s * 0.3, top.y + s * 0.8 },
               { top.x + s * 0.3, top.y + s * 0.8 }, { top.x + s * 0.7, top.y + s }),
        ink);
}

// Places the plants by fixed coordinates for the 174 by 127 back picture; the six long stems end
// on row 104.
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
    c.path(ellipse({ 166, 78 }, 4, 2.5, -1.4), ink);

    // Small sprigs beside the "Time" caption.
    c.path(bezier({ 66, 22 }, { 64, 16 }, { 62, 10 }, { 60, 6 }), ink);
    drawLeaf(c, { 64, 16 }, { 70, 10 }, 0.3, ink);
    c.path(bezier({ 108, 22 }, { 110, 16 }, { 112, 10 }, { 115, 6 }), ink);
    drawLeaf(c, { 110, 16 }, { 104, 9 }, 0.3, ink);

    // Tufts of grass below the program line, each three blades fanning out.
    for (int x : { 12, 30, 47, 64, 85, 102, 119, 138, 156 }) {
        // The tuft at 12 fans from columns 12 to 14 on row 124 out to columns 10, 13 and 16. Row
        // 124 is the last one above the dark frame.
        c.line(x, 124, x - 2, 119, ink);
        c.line(x + 1, 124, x + 1, 120, ink);
        c.line(x + 2, 124, x + 4, 120, ink);
    }
}

Canvas builtInBack()
{
    Canvas c(WindowWidth, BackHeight, Silver);
    drawFlowers(c, Gray);
    // Comes after the flowers, so the frame covers anything that reaches the edge.
    backFrame(c, White, Black);
    return c;
}

// The About window's picture: a clock face showing three o'clock.
Canvas clockPicture()
{
    Canvas c(50, 50, Silver);
    c.circle(25, 25, 20, Black);
    c.vline(25, 10, 25, Black);
    c.hline(25, 40, 25, Black);
    // The marks are centred 18 pixels from the middle, which keeps them inside the ring of radius
    // 20.
    for (auto [x, y] : { std::pair { 25, 7 }, { 43, 25 }, { 25, 43 }, { 7, 25 } })
        c.fillRect(x - 1, y - 1, 3, 3, Maroon);
    return c;
}

// The program icon, 32 x 32 in the standard palette: a red alarm clock showing
// ten past ten, on the silver of the clock window.
Canvas iconPicture()
{
    // makeicons takes the corner colour as background and clears every pixel that has it, so
    // Silver must not appear inside the clock.
    Canvas c(32, 32, Silver);
    // 15.5 lies midway between columns 0 and 31, so discs around it come out symmetric.
    const double cx = 15.5;
    const double cy = 17.5;
    // Bells, joined by the hammer's bridge.
    for (double bx : { 6.0, 25.0 }) {
        c.disc(bx, 6.0, 4.6, Black);
        c.disc(bx, 6.0, 3.4, Yellow);
    }
    c.set(5, 4, White);
    c.set(24, 4, White);
    c.fillRect(14, 1, 4, 2, Black);
    c.fillRect(15, 3, 2, 2, Black);
    // Feet.
    for (int i = 0; i < 2; ++i) {
        // Two lines side by side make a foot two pixels thick. The case is painted later and
        // covers the upper ends.
        c.line(5 + i, 30, 8 + i, 27, Black);
        c.line(26 - i, 30, 23 - i, 27, Black);
    }
    // Case, rim and face.
    c.disc(cx, cy, 13.6, Black);
    // Each smaller disc leaves a ring of the one before it: black to 13.6, red to 12.6, black to
    // 10.6, white inside 9.6. The larger ones must therefore come first.
    c.disc(cx, cy, 12.6, Red);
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
        // Measured clockwise from twelve, hence sine for x and minus cosine for y. Hour 1 lands on
        // (19, 11) and hour 11 on (12, 11).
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
    // The hub is painted last, over the ends where the hands meet.
    c.fillRect(15, 17, 2, 2, Navy);
    return c;
}

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as BMP files need on any machine: 0x0128 becomes 28 01.
void put16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v & 0xff));
    b.push_back(std::uint8_t((v >> 8) & 0xff));
}

void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t((v >> (8 * i)) & 0xff));
}

// Values of the compression field: plain pixels, or the 8-bit run lengths that bmpRle8 writes.
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
// 96 pixels per inch.
constexpr std::uint32_t PixelsPerMetre = 3780;

// File header, 40-byte information header and palette, for pixel data of dataSize bytes.
Bytes headers(const Canvas& c, unsigned bits, std::uint32_t compression, const std::vector<Rgb>& palette,
    std::uint32_t dataSize)
{
    // Where the pixel data begins: 54 + 64 = 118 with 16 palette entries, 54 without a palette.
    // dataSize must match what the caller appends, since the file size is computed from it.
    const std::uint32_t offset = 14 + 40 + std::uint32_t(palette.size()) * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + dataSize);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, std::uint32_t(c.width()));
    // A positive height tells readers that the bottom row comes first, which is why the encoders
    // loop y downwards.
    put32(b, std::uint32_t(c.height()));
    put16(b, 1);
    put16(b, bits);
    put32(b, compression);
    put32(b, dataSize);
    put32(b, PixelsPerMetre);
    put32(b, PixelsPerMetre);
    put32(b, std::uint32_t(palette.size()));
    put32(b, 0);
    for (const Rgb& entry : palette) {
        // Palette entries are stored as blue, green, red and a zero byte.
        b.push_back(entry.b);
        b.push_back(entry.g);
        b.push_back(entry.r);
        b.push_back(0);
    }
    return b;
}

std::uint8_t paletteIndex(const std::vector<Rgb>& palette, Rgb colour)
{
    // The palette must not exceed 256 entries, or the position would not fit the one-byte result.
    const auto it = std::find(palette.begin(), palette.end(), colour);
    if (it == palette.end())
        throw std::runtime_error("colour outside the palette");
    return std::uint8_t(it - palette.begin());
}

std::size_t stride(const Canvas& c, unsigned bits)
{
    // Rows are rounded up to whole 32-bit words: 174 pixels take 88 bytes at 4 bits, 176 at 8 bits
    // and 524 at 24 bits.
    return (std::size_t(c.width()) * bits + 31) / 32 * 4;
}

// Uncompressed, 4 bits per pixel, the standard palette; every colour must be in it.
Bytes bmp4(const Canvas& c)
{
    const std::vector<Rgb> palette(StandardPalette.begin(), StandardPalette.end());
    const std::size_t rowBytes = stride(c, 4);
    Bytes b = headers(c, 4, BiRgb, palette, std::uint32_t(rowBytes * std::size_t(c.height())));
    for (int y = c.height() - 1; y >= 0; --y) {
        // Must start at zero, because the half bytes are merged with |= and the padding is never
        // written.
        Bytes row(rowBytes, 0);
        // The left pixel of a pair takes the high half: Silver (8) followed by Gray (7) gives
        // 0x87.
        for (int x = 0; x < c.width(); ++x)
            row[std::size_t(x) / 2]
                |= std::uint8_t(paletteIndex(palette, c.at(x, y)) << (x % 2 == 0 ? 4 : 0));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// The picture's own colours in order of first appearance; at most 256.
std::vector<Rgb> ownPalette(const Canvas& c)
{
    std::vector<Rgb> palette;
    // Looking up a new colour adds it as false, so the test below passes once per colour.
    std::map<Rgb, bool> seen;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (!seen[c.at(x, y)]) {
                seen[c.at(x, y)] = true;
                palette.push_back(c.at(x, y));
            }
    // Checked after the scan, so the message can state the full number. The limit comes from the
    // one-byte index.
    if (palette.size() > 256)
        throw std::runtime_error("more than 256 colours: " + std::to_string(palette.size()));
    return palette;
}

// Uncompressed, 8 bits per pixel, with the picture's own palette.
Bytes bmp8(const Canvas& c)
{
    const std::vector<Rgb> palette = ownPalette(c);
    const std::size_t rowBytes = stride(c, 8);
    Bytes b = headers(c, 8, BiRgb, palette, std::uint32_t(rowBytes * std::size_t(c.height())));
    for (int y = c.height() - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < c.width(); ++x)
            row[std::size_t(x)] = paletteIndex(palette, c.at(x, y));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// RLE8: runs of one index per row, an end of line after each row but the last,
// which ends with the end of the bitmap.
Bytes bmpRle8(const Canvas& c)
{
    const std::vector<Rgb> palette = ownPalette(c);
    // Collected before the headers, because the compressed size is known only afterwards.
    Bytes data;
    for (int y = c.height() - 1; y >= 0; --y) {
        int x = 0;
        while (x < c.width()) {
            const std::uint8_t index = paletteIndex(palette, c.at(x, y));
            int run = 1;
            // A run stops at the end of the row and at 255, the most a count byte holds. It is at
            // least 1, so it cannot be taken for the 0 that starts a control pair.
            while (x + run < c.width() && run < 255 && paletteIndex(palette, c.at(x + run, y)) == index)
                ++run;
            data.push_back(std::uint8_t(run));
            data.push_back(index);
            x += run;
        }
        // A row of one colour, 174 wide, becomes 174, index, 0, 0. The last row written is y = 0
        // and ends in 0, 1 instead.
        data.push_back(0);
        data.push_back(y == 0 ? 1 : 0);
    }
    Bytes b = headers(c, 8, BiRle8, palette, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Uncompressed, 24 bits per pixel.
Bytes bmp24(const Canvas& c)
{
    const std::size_t rowBytes = stride(c, 24);
    Bytes b = headers(c, 24, BiRgb, {}, std::uint32_t(rowBytes * std::size_t(c.height())));
    for (int y = c.height() - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < c.width(); ++x) {
            const Rgb p = c.at(x, y);
            // Blue comes first in the file and red last.
            row[std::size_t(x) * 3] = p.b;
            row[std::size_t(x) * 3 + 1] = p.g;
            row[std::size_t(x) * 3 + 2] = p.r;
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // close writes out what is still buffered, so the test after it catches late write errors as
    // well as a failed open.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    std::printf("%s (%zu bytes)\n", path.string().c_str(), bytes.size());
}

// Canvas has no default constructor, so all four pictures must be given, in the order header, min,
// close, back.
struct Skin {
    Canvas header;
    Canvas min;
    Canvas close;
    Canvas back;
};

// Ocean: deep water, waves beside the title, bubbles and weed. 24 bits.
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
            // The wave starts anew at x0 on each side; where it is zero, 7.5 rounds to row 8 and
            // 11.5 to row 12.
            const double wave = std::sin((x - x0) * 2 * std::numbers::pi / 9.0);
            header.set(x, int(std::lround(7.5 + 1.2 * wave)), { 120, 215, 240 });
            header.set(x, int(std::lround(11.5 + 1.2 * wave)), { 70, 170, 215 });
        }
    }
    drawShadowedText(header, left, TitleTop, Title, TitleSpacing, White, { 0, 30, 70 });
    header.hline(0, WindowWidth - 1, 0, foam);
    header.vline(0, 0, HeaderHeight - 1, foam);
    header.vline(WindowWidth - 1, 0, HeaderHeight - 1, deep);

    // Returns a new canvas on each call, so min and close can be drawn on separately.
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
        // At a crest on the top row the blend is at most (1 - 0.75) * 0.5 = 0.125, and it sinks to
        // 0 at row 126.
        if (ray > 0.75)
            water = mix(water, { 90, 180, 215 }, (ray - 0.75) * 0.5 * (1 - y / 126.0));
        return water;
    });
    // Sand under the program line.
    back.forEach([](int x, int y, Rgb p) {
        // The edge of the sand waves between about rows 118 and 121; pixels above it are returned
        // unchanged, which keeps the water.
        const double top = 119.5 + 1.2 * std::sin(x * 2 * std::numbers::pi / 37.0);
        if (y < top)
            return p;
        return ((x * 7 + y * 13) % 11 == 0) ? Rgb { 160, 130, 80 } : Rgb { 196, 170, 112 };
    });
    // Weed rising on both sides.
    const Rgb weed { 24, 150, 110 };
    const Rgb weedDark { 10, 96, 72 };
    for (auto [x0, height, phase] : { std::tuple { 6, 62, 0.0 }, { 14, 44, 1.7 }, { 48, 30, 0.9 },
             { 160, 70, 2.4 }, { 167, 40, 0.4 }, { 126, 34, 1.2 } }) {
        for (int i = 0; i <= height; ++i) {
            // Rooted on row 124 in the sand and growing upwards: height 62 ends on row 62.
            const int y = 124 - i;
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
        // Lies inside the ring, up and to the left: two pixels each way for r = 4, one for r = 2
        // or 3.
        back.set(x - r / 2, y - r / 2, White);
    }
    // A small fish on each side.
    auto fish = [&](int x, int y, int dir, Rgb body) {
        back.path(ellipse({ double(x), double(y) }, 5, 2.5, 0), body);
        // With the next two lines this closes a triangular tail whose point touches the rear end
        // of the body.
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

// Ember: glowing coals and rising flames. 8 bits with its own palette.
Skin emberSkin()
{
    const Rgb glow { 255, 176, 64 };
    const Rgb soot { 24, 2, 0 };
    Canvas header(WindowWidth, HeaderHeight, {});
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
    // bmp8 allows 256 colours per picture; this ground takes up to 25 of them and the flames below
    // up to 17.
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
        double glow = 0;
        for (const auto& [centre, halfWidth, tall] : tongues) {
            if (up >= tall)
                continue;
            const double rise = up / tall;
            // Grows with height, so the foot stands still while the tip swings by up to 2.5
            // pixels. Adding centre gives each tongue another phase.
            const double sway = 2.5 * rise * std::sin(up * 0.18 + centre);
            // Full half width at the base, shrinking towards the tip; rise is below 1 here, so the
            // next line does not divide by zero.
            const double width = halfWidth * std::pow(1 - rise, 0.75);
            const double d = std::abs(x - centre - sway) / width;
            if (d < 1)
                glow = std::max(glow, (1 - d * d) * (1 - 0.8 * rise));
        }
        if (glow <= 0)
            return p;
        // Turned round, so that the strongest glow gives t = 0 and with it flame[0]. Stepping to
        // 16 limits the flames to 17 colours.
        const double t = 1 - stepped(glow, 16);
        const double scaled = t * (flame.size() - 1);
        // scaled = 4 would name the last entry, which has no successor to mix with; band stays 3
        // and the mix runs fully to flame[4].
        const std::size_t band = std::min(flame.size() - 2, std::size_t(scaled));
        return mix(flame[band], flame[band + 1], scaled - double(band));
    });
    // Sparks drifting up.
    unsigned seed = 12345;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so the upper half is used.
        return (seed >> 16) % bound;
    };
    for (int i = 0; i < 70; ++i) {
        const int x = int(next(WindowWidth));
        const int y = int(next(90));
        const bool side = x < 56 || x > 121;
        // Leaves the middle of the picture, columns 56 to 121, free of sparks below row 4.
        if (!side && y > 4)
            continue;
        back.set(x, y, next(3) == 0 ? Rgb { 255, 240, 150 } : Rgb { 255, 150, 30 });
        if (next(4) == 0)
            back.set(x, y + 1, { 180, 60, 0 });
    }
    backFrame(back, { 220, 110, 30 }, soot);
    return { header, min, close, back };
}

// Night: a starry sky with a crescent moon over dark hills. RLE8.
Skin nightSkin()
{
    const Rgb sky { 10, 18, 58 };
    const Rgb edgeLight { 96, 116, 176 };
    const Rgb edgeDark { 0, 0, 12 };
    // The header's 40 stars take three numbers each before the back picture gets its first, so the
    // order of the two calls to stars matters.
    unsigned seed = 777;
    auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto stars = [&](Canvas& c, int count, int maxX, int maxY) {
        for (int i = 0; i < count; ++i) {
            const int x = int(next(unsigned(maxX)));
            const int y = int(next(unsigned(maxY)));
            const unsigned kind = next(10);
            // The arms may fall outside the picture, where set drops them.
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
    // Must come between the stars and the title: it wipes a box around the text, three columns
    // wider on either side.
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
        // The levels keep the palette small, and one colour per row suits the run lengths of
        // bmpRle8.
        return y > 70 ? mix(sky, { 36, 46, 110 }, stepped((y - 70) / 50.0, 4)) : p;
    });
    stars(back, 150, WindowWidth, 100);
    // Crescent moon: a bright disc with a sky disc taken out of it.
    back.disc(150, 22, 11, { 250, 240, 190 });
    back.disc(155, 18, 10, sky);
    back.disc(150, 22, 11.6, sky);
    back.disc(150, 22, 11, { 250, 240, 190 });
    // The background up here is plain sky, so a disc in that colour looks like a piece cut out of
    // the moon.
    back.disc(155.5, 18.5, 10, sky);
    // Hills and pines.
    const Rgb hill { 8, 34, 30 };
    const Rgb hillNear { 2, 14, 12 };
    for (int x = 0; x < WindowWidth; ++x) {
        const int far = int(std::lround(100 + 7 * std::sin(x * 0.035 + 0.8) + 3 * std::sin(x * 0.11)));
        back.vline(x, far, BackHeight - 1, hill);
        // Painted over the far hill column by column, down to the bottom row.
        const int near = int(std::lround(112 + 5 * std::sin(x * 0.05 + 2.5) + 2 * std::sin(x * 0.17)));
        back.vline(x, near, BackHeight - 1, hillNear);
    }
    for (auto [x, base, h] : { std::tuple { 12, 108, 26 }, { 22, 110, 18 }, { 40, 106, 14 }, { 134, 104, 16 },
             { 156, 109, 28 }, { 166, 111, 20 } }) {
        for (int i = 0; i < h; ++i) {
            // Whole-number division makes the tiers: the second term narrows the tree towards the
            // top, while the first widens each group of six rows and then falls back to 0.
            const int half = (i % 6) * (h - i) / (2 * h) + (h - i) / 6;
            back.hline(x - half, x + half, base - i, hillNear);
        }
        // The trunk shows one row above the top branch and runs six rows below the base.
        back.vline(x, base - h, base + 6, hillNear);
    }
    // A lit window in a cottage on the far hill.
    for (int i = 0; i <= 5; ++i)
        back.hline(110 + i, 120 - i, 88 - i, hillNear);
    back.fillRect(111, 88, 9, 8, hillNear);
    back.fillRect(112, 90, 2, 2, { 255, 214, 90 });
    back.fillRect(117, 90, 2, 2, { 255, 214, 90 });
    backFrame(back, edgeLight, edgeDark);
    return { header, min, close, back };
}

// encode decides the file format; the four file names are the same for all skins.
void writeSkin(const std::filesystem::path& dir, const Skin& skin, Bytes (*encode)(const Canvas&))
{
    writeFile(dir / "header.bmp", encode(skin.header));
    writeFile(dir / "Min.bmp", encode(skin.min));
    writeFile(dir / "Close.bmp", encode(skin.close));
    writeFile(dir / "Back.bmp", encode(skin.back));
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source directory>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path root(argv[1]);
        // Drawn once and written twice, to resources and as the default skin.
        const Skin builtIn { builtInHeader(), builtInMin(), builtInClose(), builtInBack() };
        writeSkin(root / "resources", builtIn, bmp4);
        writeFile(root / "resources" / "clock.bmp", bmp4(clockPicture()));
        writeFile(root / "resources" / "icon.bmp", bmp4(iconPicture()));

        writeSkin(root / "skins" / "default", builtIn, bmp4);
        // bmp24 stores no palette, so the smooth gradients of this skin need no stepping.
        writeSkin(root / "skins" / "ocean", oceanSkin(), bmp24);
        writeSkin(root / "skins" / "ember", emberSkin(), bmp8);
        writeSkin(root / "skins" / "night", nightSkin(), bmpRle8);
    } catch (const std::exception& error) {
        // Files written before the error stay on disk.
        std::fprintf(stderr, "makebitmaps: %s\n", error.what());
        return 1;
    }
    return 0;
}
