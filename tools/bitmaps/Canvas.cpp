// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "tools/bitmaps/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

// Colour blending and plain drawing without smoothing: a pixel is either painted or left alone.
// Every drawing method ends in Canvas::set, which drops points outside the picture, so shapes may
// run over the edge. bezier and ellipse paint nothing themselves; they return points that
// Canvas::path rounds to pixels and joins with line.
Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The difference is taken in int, so it may be negative: from 200 to 100 at 0.25 gives 175.
    auto channel = [t](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return { channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b) };
}

double stepped(double t, int steps)
{
    // Snaps to steps + 1 levels, both ends included: 0.4 in 4 steps gives 0.5. steps must not be
    // zero.
    return std::round(std::clamp(t, 0.0, 1.0) * steps) / steps;
}

Canvas::Canvas(int width, int height, Rgb ground)
    : m_image { width, height, std::vector<Rgb>(std::size_t(width) * std::size_t(height), ground) }
{
}

void Canvas::set(int x, int y, Rgb c)
{
    if (contains(x, y))
        m_image.pixels[std::size_t(y) * std::size_t(width()) + std::size_t(x)] = c;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgb c)
{
    // The far edges are excluded, and a width or height of zero or less paints nothing.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            set(i, j, c);
}

void Canvas::hline(int x0, int x1, int y, Rgb c)
{
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        set(x, y, c);
}

void Canvas::vline(int x, int y0, int y1, Rgb c)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        set(x, y, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c)
{
    // Bresenham's line. dy is kept negative so that one error term serves both axes and every
    // direction.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        // Tested after painting, so both ends are drawn and a line of zero length is one pixel.
        if (x0 == x1 && y0 == y1)
            return;
        // Both tests use this saved value, so one pass can step diagonally: (0, 0) to (2, 1)
        // paints (0, 0), (1, 1), (2, 1).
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

void Canvas::path(const std::vector<Point>& points, Rgb c)
{
    // Starts at the second point; fewer than two points draw nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        line(int(std::lround(points[i - 1].x)), int(std::lround(points[i - 1].y)),
            int(std::lround(points[i].x)), int(std::lround(points[i].y)), c);
}

void Canvas::circle(int cx, int cy, int r, Rgb c)
{
    int x = r;
    int y = 0;
    int err = 1 - r;
    // Walks one eighth of the circle and mirrors it. Radius 2 visits (2, 0) and (2, 1), then stops
    // as x falls below y.
    while (x >= y) {
        for (const auto& [px, py] : { std::pair { x, y }, { y, x }, { -y, x }, { -x, y }, { -x, -y },
                 { -y, -x }, { y, -x }, { x, -y } })
            set(cx + px, cy + py, c);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void Canvas::disc(double cx, double cy, double r, Rgb c)
{
    // The box is rounded outwards, then each pixel is tested; one at exactly distance r stays out.
    for (int y = int(std::floor(cy - r)); y <= int(std::ceil(cy + r)); ++y)
        for (int x = int(std::floor(cx - r)); x <= int(std::ceil(cx + r)); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
                set(x, y, c);
}

void Canvas::forEach(const std::function<Rgb(int, int, Rgb)>& shade)
{
    // Pixels change in place, row by row, so a shade that reads this canvas sees earlier results.
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            set(x, y, shade(x, y, at(x, y)));
}

std::vector<Point> bezier(Point p0, Point p1, Point p2, Point p3, int steps)
{
    std::vector<Point> points;
    // Gives steps + 1 points, beginning exactly at p0 and ending at p3; steps must be positive.
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double u = 1 - t;
        points.push_back({ u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y });
    }
    return points;
}

std::vector<Point> ellipse(Point centre, double a, double b, double angle, int steps)
{
    std::vector<Point> points;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    // The last point comes round to the first, so path draws a closed outline.
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * std::numbers::pi * i / steps;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        points.push_back({ centre.x + x * ca - y * sa, centre.y + x * sa + y * ca });
    }
    return points;
}
