// Canvas: distance functions, their combinations, and source-over painting with coverage from
// the distance at each pixel centre.
#include "art/Canvas.hpp"

#include <algorithm>
#include <cmath>

// Paints shapes given as signed distance functions into a buffer of float colours. A painter such
// as circle() builds the function and a circle that bounds it, fill() turns that circle into a
// pixel rectangle, and paint() evaluates the function at each pixel centre, converts the distance
// to coverage and blends the colour over what is there. The order of calls therefore decides what
// lies on top. rgba8() converts the finished buffer to bytes.
Rgba hex(std::uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace {

P rotate(P p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Projects p onto the line through a and b and clamps to the segment, so past an end the distance
// is to that end. Equal ends give len2 = 0, and h = 0 then measures to a without dividing.
double segmentDistance(P p, P a, P b) {
    const double px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const double len2 = bx * bx + by * by;
    const double h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0.0;
    return length(px - bx * h, py - by * h);
}

} // namespace

namespace sdf {

Sdf circle(P c, double r) {
    return [=](P p) { return length(p.x - c.x, p.y - c.y) - r; };
}

Sdf ellipse(P c, double rx, double ry, double angle) {
    return [=](P p) {
        // Turning the point back by the angle lets the rest work along the ellipse's own axes.
        const P q = rotate({p.x - c.x, p.y - c.y}, -angle);
        // Not exact away from the edge, but close enough near it, which is all the edge needs.
        const double k = length(q.x / rx, q.y / ry);
        // With rx 0.2 and ry 0.1, the point (0.3, 0) has k = 1.5 and gets 0.05, where the true
        // distance is 0.1.
        return (k - 1.0) * std::min(rx, ry);
    };
}

Sdf box(P c, double hw, double hh, double radius, double angle) {
    return [=](P p) {
        const P q = rotate({p.x - c.x, p.y - c.y}, -angle);
        // Measured against a box smaller by radius; subtracting radius at the end grows it back
        // with round corners.
        const double dx = std::abs(q.x) - (hw - radius), dy = std::abs(q.y) - (hh - radius);
        return length(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - radius;
    };
}

Sdf polygon(std::vector<P> points) {
    return [pts = std::move(points)](P p) {
        double d = 1e9;
        bool inside = false;
        // j trails i and starts at the last point, so the outline closes without repeating its
        // first point.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            d = std::min(d, segmentDistance(p, pts[j], pts[i]));
            const P a = pts[i], b = pts[j];
            // Each edge crossed to the right of p flips inside. Using > for both ends counts a
            // shared corner once and skips horizontal edges, which would divide by zero.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf segment(P a, P b, double halfWidth) {
    return [=](P p) { return segmentDistance(p, a, b) - halfWidth; };
}

Sdf ring(P c, double r, double halfWidth) {
    return [=](P p) { return std::abs(length(p.x - c.x, p.y - c.y) - r) - halfWidth; };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](P p) { return std::min(a(p), b(p)); };
}

Sdf intersect(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), b(p)); };
}

// Negating b swaps its inside and outside, so a point is inside only when it is in a and outside
// b.
Sdf subtract(Sdf a, Sdf b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}

Sdf halfPlane(double y, bool above) {
    return [=](P p) { return above ? y - p.y : p.y - y; };
}

} // namespace sdf

Canvas::Canvas(int width, int height, bool stretch)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {
    if (stretch) {
        unitX_ = width / 2.0;
        unitY_ = height / 2.0;
    } else {
        // A canvas of 200 by 100 gets 50 pixels per unit, so extentX() is 2 and extentY() is 1.
        unitX_ = unitY_ = std::min(width, height) / 2.0;
    }
}

void Canvas::fillAll(Rgba colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Canvas::bands(Rgba top, Rgba bottom, int count, double fromY, double toY) {
    for (int i = 0; i < count; ++i) {
        const double y0 = fromY + (toY - fromY) * i / count, y1 = fromY + (toY - fromY) * (i + 1) / count;
        // Dividing by count - 1 makes the last band exactly bottom; a single band takes top.
        const Rgba colour = mix(top, bottom, count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f);
        // The bands may run up or down, so the edges are sorted before use.
        const double hi = std::max(y0, y1), lo = std::min(y0, y1);
        fill([=](P p) { return std::max(p.y - hi, lo - p.y); }, colour);
    }
}

void Canvas::paint(const Sdf& shape, int x0, int y0, int x1, int y1, Rgba colour) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1), y1 = std::min(y1, height_ - 1);
    // Coverage from the distance in pixels; with stretched axes the finer axis decides.
    const double pixelsPerUnit = std::min(unitX_, unitY_);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Row 0 is the top of the picture while scene y points up, hence the flipped sign.
            const P p{(x + 0.5 - width_ / 2.0) / unitX_, (height_ / 2.0 - (y + 0.5)) / unitY_};
            const double d = shape(p) * pixelsPerUnit;
            // A pixel centre on the edge gets 0.5, one half a pixel inside gets 1 and one half a
            // pixel outside gets 0.
            const double coverage = std::clamp(0.5 - d, 0.0, 1.0);
            if (coverage <= 0.0)
                continue;
            const float a = colour.a * static_cast<float>(coverage);
            Rgba& dst = pixels_[static_cast<size_t>(y) * width_ + x];
            const float outA = a + dst.a * (1.0f - a);
            if (outA <= 0.0f)
                continue;
            // Stored colours are not multiplied by their alpha, so the weighted sum is divided by
            // the new alpha.
            auto over = [&](float s, float d0) { return (s * a + d0 * dst.a * (1.0f - a)) / outA; };
            dst = {over(colour.r, dst.r), over(colour.g, dst.g), over(colour.b, dst.b), outA};
        }
}

void Canvas::fill(const Sdf& shape, P centre, double radius, Rgba colour) {
    // One spare pixel on each side leaves room for the soft edge and rounding; paint() clips to
    // the canvas.
    const int x0 = static_cast<int>(std::floor((centre.x - radius) * unitX_ + width_ / 2.0)) - 1;
    const int x1 = static_cast<int>(std::ceil((centre.x + radius) * unitX_ + width_ / 2.0)) + 1;
    const int y0 = static_cast<int>(std::floor(height_ / 2.0 - (centre.y + radius) * unitY_)) - 1;
    const int y1 = static_cast<int>(std::ceil(height_ / 2.0 - (centre.y - radius) * unitY_)) + 1;
    paint(shape, x0, y0, x1, y1, colour);
}

void Canvas::fill(const Sdf& shape, Rgba colour) {
    paint(shape, 0, 0, width_ - 1, height_ - 1, colour);
}

void Canvas::circle(P c, double r, Rgba colour) {
    fill(sdf::circle(c, r), c, r, colour);
}

void Canvas::ellipse(P c, double rx, double ry, Rgba colour, double angle) {
    fill(sdf::ellipse(c, rx, ry, angle), c, std::max(rx, ry), colour);
}

void Canvas::box(P c, double hw, double hh, Rgba colour, double radius, double angle) {
    // The half diagonal reaches the corners at any angle.
    fill(sdf::box(c, hw, hh, radius, angle), c, length(hw, hh), colour);
}

void Canvas::polygon(const std::vector<P>& points, Rgba colour) {
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (P p : points)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
        maxY = std::max(maxY, p.y);
    const P c{(minX + maxX) / 2, (minY + maxY) / 2};
    fill(sdf::polygon(points), c, length(maxX - minX, maxY - minY) / 2, colour);
}

void Canvas::line(P a, P b, double width, Rgba colour) {
    const P c{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The ends are round and reach width / 2 past a and b, so the bounding radius must exceed half
    // the length.
    fill(sdf::segment(a, b, width / 2), c, length(b.x - a.x, b.y - a.y) / 2 + width, colour);
}

void Canvas::ring(P c, double r, double width, Rgba colour) {
    fill(sdf::ring(c, r, width / 2), c, r + width, colour);
}

std::vector<std::uint8_t> Canvas::rgba8() const {
    std::vector<std::uint8_t> out(pixels_.size() * 4);
    auto byte = [](float v) {
        // Values outside 0..1 are clamped first, and 0.5 becomes 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (size_t i = 0; i < pixels_.size(); ++i) {
        out[i * 4 + 0] = byte(pixels_[i].r);
        out[i * 4 + 1] = byte(pixels_[i].g);
        out[i * 4 + 2] = byte(pixels_[i].b);
        out[i * 4 + 3] = byte(pixels_[i].a);
    }
    return out;
}
