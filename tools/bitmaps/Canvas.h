// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "tools/bitmaps/RgbImage.h"

#include <array>
#include <functional>
#include <vector>

inline constexpr Rgb Black { 0, 0, 0 };
inline constexpr Rgb Maroon { 128, 0, 0 };
inline constexpr Rgb Green { 0, 128, 0 };
inline constexpr Rgb Olive { 128, 128, 0 };
inline constexpr Rgb Navy { 0, 0, 128 };
inline constexpr Rgb Purple { 128, 0, 128 };
inline constexpr Rgb Teal { 0, 128, 128 };
inline constexpr Rgb Gray { 128, 128, 128 };
inline constexpr Rgb Silver { 192, 192, 192 };
inline constexpr Rgb Red { 255, 0, 0 };
inline constexpr Rgb Lime { 0, 255, 0 };
inline constexpr Rgb Yellow { 255, 255, 0 };
inline constexpr Rgb Blue { 0, 0, 255 };
inline constexpr Rgb Fuchsia { 255, 0, 255 };
inline constexpr Rgb Aqua { 0, 255, 255 };
inline constexpr Rgb White { 255, 255, 255 };

// The standard Windows 16-colour palette, in its order.
inline constexpr std::array<Rgb, 16> StandardPalette { Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray,
    Silver, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White };

Rgb mix(Rgb a, Rgb b, double t);

// t rounded to one of steps + 1 levels, to keep palettes small.
double stepped(double t, int steps);

struct Point {
    double x = 0;
    double y = 0;
};

// A picture drawn pixel by pixel; all drawing is clipped to it.
class Canvas {
public:
    Canvas(int width, int height, Rgb ground);

    int width() const { return m_image.width; }
    int height() const { return m_image.height; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
    Rgb at(int x, int y) const { return m_image.at(x, y); }
    const RgbImage& image() const { return m_image; }

    void set(int x, int y, Rgb c);
    void fillRect(int x, int y, int w, int h, Rgb c);
    void hline(int x0, int x1, int y, Rgb c);
    void vline(int x, int y0, int y1, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);
    // Straight lines between the points, each rounded to the nearest pixel.
    void path(const std::vector<Point>& points, Rgb c);
    // The midpoint circle: one pixel wide, including the four points at distance r
    // straight up, down, left and right of the centre.
    void circle(int cx, int cy, int r, Rgb c);
    // A disc around a centre that may lie between pixels.
    void disc(double cx, double cy, double r, Rgb c);
    // Replaces every pixel by shade(x, y, its colour).
    void forEach(const std::function<Rgb(int, int, Rgb)>& shade);

private:
    RgbImage m_image;
};

// A cubic Bézier curve as steps + 1 points.
std::vector<Point> bezier(Point p0, Point p1, Point p2, Point p3, int steps = 40);

// The outline of an ellipse with semi-axes a (along angle) and b, turned by angle.
std::vector<Point> ellipse(Point centre, double a, double b, double angle, int steps = 48);
