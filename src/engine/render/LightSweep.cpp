// LightSweep: the band's profile and its clipping to an image's quads.
#include "engine/render/LightSweep.hpp"

#include "engine/core/Assets.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// The profile across the band: offsets from its centre in half widths, and the brightness there
// (a raised cosine sampled at these knots, so the band has no hard edge).
constexpr std::array<float, 7> kKnots = {-1.f, -0.6f, -0.3f, 0.f, 0.3f, 0.6f, 1.f};
// Paired with `kKnots` by index, so the two arrays have to change together. At 0.6 the cosine
// gives (1 + cos(0.6 * pi)) / 2 = 0.345; the zeros at the ends let the band fade out completely.
constexpr std::array<float, 7> kLevels = {0.f, 0.345f, 0.794f, 1.f, 0.794f, 0.345f, 0.f};

// Runs from -0.22 to 1.22, so the band covers -0.44 to 0 at position 0 and 1 to 1.44 at position
// 1, just clear of the frame both times.
float bandCentre(float position) {
    return -LightSweep::kHalfWidth + position * (1.f + 2.f * LightSweep::kHalfWidth);
}

float profile(float offset) {
    float t = offset / LightSweep::kHalfWidth;
    if (t <= kKnots.front() || t >= kKnots.back())
        return 0.f;
    for (size_t i = 0; i + 1 < kKnots.size(); ++i)
        if (t <= kKnots[i + 1]) {
            // Linear between knots, as in `build`. An offset of 0.11 gives t = 0.5, two thirds of
            // the way from 0.3 to 0.6, so the level is about 0.495.
            float f = (t - kKnots[i]) / (kKnots[i + 1] - kKnots[i]);
            return kLevels[i] + f * (kLevels[i + 1] - kLevels[i]);
        }
    return 0.f;
}

struct Point {
    Vec2 p;
    float d; // sweep coordinate
};

// Keeps the part of a convex polygon where sign * (d - limit) >= 0.
void clipPolygon(std::vector<Point>& poly, float limit, float sign, std::vector<Point>& scratch) {
    scratch.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % n];
        // `da` and `db` are signed distances, positive on the kept side. An edge whose ends lie on
        // different sides gains a point where it crosses the limit; since the signs differ there,
        // da - db can't be zero.
        float da = sign * (a.d - limit), db = sign * (b.d - limit);
        if (da >= 0.f)
            scratch.push_back(a);
        if ((da >= 0.f) != (db >= 0.f)) {
            float f = da / (da - db);
            scratch.push_back({a.p + (b.p - a.p) * f, a.d + (b.d - a.d) * f});
        }
    }
    poly.swap(scratch);
}

} // namespace

bool LightSweep::applies(const Material* material) {
    return material && material->shader == kShader;
}

float LightSweep::sweepCoordinate(const Rect& frame, Vec2 point) {
    if (frame.width <= 0.f || frame.height <= 0.f)
        return 0.f;
    float u = (point.x - frame.x) / frame.width;
    float v = (point.y - frame.y) / frame.height;
    // Dividing by 1 + kTilt brings the upper right corner to 1. The lower right comes to 1 / 1.55
    // = 0.645 and the upper left to 0.355.
    return (u + kTilt * v) / (1.f + kTilt);
}

float LightSweep::intensityAt(const Rect& frame, float position, Vec2 point) {
    if (frame.width <= 0.f || frame.height <= 0.f)
        return 0.f;
    return profile(sweepCoordinate(frame, point) - bandCentre(position));
}

void LightSweep::build(const Rect& frame, const Rect& clip, float position, std::vector<Vertex>& triangles) {
    if (frame.width <= 0.f || frame.height <= 0.f || clip.width <= 0.f || clip.height <= 0.f ||
        !std::isfinite(position))
        return;
    const float centre = bandCentre(position);
    const Vec2 corners[4] = {{clip.x, clip.y},
                             {clip.x + clip.width, clip.y},
                             {clip.x + clip.width, clip.y + clip.height},
                             {clip.x, clip.y + clip.height}};
    // The sweep coordinate is linear over the plane, so its extremes over the clip lie at the
    // corners.
    float lo = INFINITY, hi = -INFINITY;
    for (const Vec2& c : corners) {
        float d = sweepCoordinate(frame, c);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    if (centre + kHalfWidth <= lo || centre - kHalfWidth >= hi)
        return;

    std::vector<Point> poly, scratch;
    // Each pair of neighbouring knots makes one strip. Brightness is linear within a strip, so
    // interpolating between its vertices adds no error.
    for (size_t i = 0; i + 1 < kKnots.size(); ++i) {
        const float from = centre + kKnots[i] * kHalfWidth, to = centre + kKnots[i + 1] * kHalfWidth;
        if (to <= lo || from >= hi)
            continue;
        poly.clear();
        for (const Vec2& c : corners)
            poly.push_back({c, sweepCoordinate(frame, c)});
        // The first cut keeps d >= from and the second d <= to, which leaves the part of the clip
        // inside this strip.
        clipPolygon(poly, from, 1.f, scratch);
        clipPolygon(poly, to, -1.f, scratch);
        if (poly.size() < 3)
            continue;
        auto level = [&](float d) {
            // Rounding at the cuts can put a vertex slightly outside the strip, hence the clamp.
            float f = std::clamp((d - from) / (to - from), 0.f, 1.f);
            return kLevels[i] + f * (kLevels[i + 1] - kLevels[i]);
        };
        // The polygon stays convex, so a fan from its first point covers it. Two cuts across a
        // rectangle leave at most six points, which makes four triangles.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            triangles.push_back({poly[0].p, level(poly[0].d)});
            triangles.push_back({poly[k].p, level(poly[k].d)});
            triangles.push_back({poly[k + 1].p, level(poly[k + 1].d)});
        }
    }
}

} // namespace engine
