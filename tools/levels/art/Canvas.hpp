// Canvas: a tiny software rasteriser for the pictures. Shapes are signed distance functions, so
// every edge is anti-aliased from its exact distance to the pixel centre; shapes are painted in
// order, each over the ones before.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an alpha.
Rgba hex(std::uint32_t rgb, float alpha = 1.0f);
// `a` moved towards `b` by `t` (0..1), alpha included.
Rgba mix(Rgba a, Rgba b, float t);

struct P {
    double x = 0, y = 0;
};

// Distance from a point to a shape's edge in scene units: negative inside.
using Sdf = std::function<double(P)>;

namespace sdf {
Sdf circle(P centre, double radius);
Sdf ellipse(P centre, double rx, double ry, double angle = 0);
Sdf box(P centre, double halfWidth, double halfHeight, double radius = 0, double angle = 0);
Sdf polygon(std::vector<P> points);
Sdf segment(P a, P b, double halfWidth);
Sdf ring(P centre, double radius, double halfWidth);
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
// The half plane below y = `y` (or above it when `above`).
Sdf halfPlane(double y, bool above);
} // namespace sdf

class Canvas {
public:
    // Scene space: origin at the centre, y up. `stretch` false: one unit is half the shorter side
    // (circles stay round, the longer side shows more). `stretch` true: x and y both run from -1
    // to 1 across the whole canvas, so a drawing lines up with an outline sampled on the board.
    Canvas(int width, int height, bool stretch);

    int width() const { return width_; }
    int height() const { return height_; }
    // Half the canvas in scene units along x and y.
    double extentX() const { return width_ / 2.0 / unitX_; }
    double extentY() const { return height_ / 2.0 / unitY_; }

    void fillAll(Rgba colour);
    // `count` flat horizontal bands from `top` (at y = fromY) to `bottom` (at y = toY); flat
    // bands keep the files small where a smooth gradient would not.
    void bands(Rgba top, Rgba bottom, int count, double fromY, double toY);
    // Paints `shape` in `colour`; only pixels within `radius` of `centre` (scene units) are
    // visited, so give a circle that holds the shape.
    void fill(const Sdf& shape, P centre, double radius, Rgba colour);
    void fill(const Sdf& shape, Rgba colour); // visits every pixel

    // Convenience painters over the distance functions.
    void circle(P c, double r, Rgba colour);
    void ellipse(P c, double rx, double ry, Rgba colour, double angle = 0);
    void box(P c, double hw, double hh, Rgba colour, double radius = 0, double angle = 0);
    void polygon(const std::vector<P>& points, Rgba colour);
    void line(P a, P b, double width, Rgba colour);
    void ring(P c, double r, double width, Rgba colour);

    Rgba pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, Rgba colour) { pixels_[static_cast<size_t>(y) * width_ + x] = colour; }
    // 8-bit RGBA, rows from the top.
    std::vector<std::uint8_t> rgba8() const;

private:
    void paint(const Sdf& shape, int x0, int y0, int x1, int y1, Rgba colour);
    int width_, height_;
    double unitX_, unitY_; // pixels per scene unit
    std::vector<Rgba> pixels_;
};
