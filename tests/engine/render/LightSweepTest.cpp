// The band of light: where it is for a position, and the triangles that draw it.
#include "engine/render/LightSweep.hpp"

#include "engine/core/Assets.hpp"

#include <gtest/gtest.h>

#include <cmath>

using engine::LightSweep;
using engine::Rect;
using engine::Vec2;

namespace {

// Checks the band of light in two forms against each other: the brightness computed for a single
// point, and the triangles built to draw it. The helpers measure the triangles' area and read the
// brightness back out of them, so the tests need no renderer. This tile is the rectangle the band
// crosses, centred on (0, 0) with y up; a second rectangle passed to build limits what is drawn.
const Rect kTile{-50.f, -50.f, 100.f, 100.f};

// Adds up half the cross product of two sides of each triangle. The absolute value makes the
// winding irrelevant, and overlapping triangles count twice.
float area(const std::vector<LightSweep::Vertex>& t) {
    float sum = 0.f;
    // Adding 2 to i, not taking 2 from the size, keeps an empty list from wrapping round.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec2 a = t[i].local, b = t[i + 1].local, c = t[i + 2].local;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

// The brightness the triangles give at a point (barycentric interpolation), or -1 off them.
float litAt(const std::vector<LightSweep::Vertex>& t, Vec2 p) {
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec2 a = t[i].local, b = t[i + 1].local, c = t[i + 2].local;
        float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        // d is twice the signed area; a triangle without area is skipped, as the weights below
        // divide by d.
        if (std::fabs(d) < 1e-9f)
            continue;
        float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
        float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
        float wc = 1.f - wa - wb;
        // Inside means no weight is negative. The small allowance keeps points on an edge shared
        // by two triangles from falling between them.
        if (wa >= -1e-4f && wb >= -1e-4f && wc >= -1e-4f)
            return wa * t[i].intensity + wb * t[i + 1].intensity + wc * t[i + 2].intensity;
    }
    return -1.f;
}

TEST(LightSweep, AppliesOnlyToItsShader) {
    engine::Material sweep{"LightSweep", {}}, other{"UI/Light", {}};
    EXPECT_TRUE(LightSweep::applies(&sweep));
    EXPECT_FALSE(LightSweep::applies(&other));
    EXPECT_FALSE(LightSweep::applies(nullptr));
}

TEST(LightSweep, IsOffTheImageAtTheEndsOfItsRun) {
    // The ends themselves, and positions beyond them, must draw next to nothing: under 0.001 of a
    // tile that measures 10000.
    for (float position : {0.f, -0.5f, 1.f, 1.008f, 2.f}) {
        std::vector<LightSweep::Vertex> t;
        LightSweep::build(kTile, kTile, position, t);
        EXPECT_LT(area(t), 1e-3f) << "position " << position;
    }
}

TEST(LightSweep, CrossesFromTheLowerLeftToTheUpperRight) {
    const Vec2 lowerLeft{-45, -45}, centre{0, 0}, upperRight{45, 45};
    // Tries 101 positions from 0 to 1 and returns the first at which the point is brightest, since
    // only a greater value replaces the best.
    auto brightest = [&](Vec2 p) {
        float best = -1.f, at = 0.f;
        for (int i = 0; i <= 100; ++i)
            if (float v = LightSweep::intensityAt(kTile, i / 100.f, p); v > best)
                best = v, at = i / 100.f;
        return at;
    };
    EXPECT_LT(brightest(lowerLeft), brightest(centre));
    EXPECT_LT(brightest(centre), brightest(upperRight));
    EXPECT_NEAR(brightest(centre), 0.5f, 0.02f) << "the centre is lit half way";
    EXPECT_FLOAT_EQ(LightSweep::intensityAt(kTile, 0.5f, centre), 1.f);
}

TEST(LightSweep, TrianglesStayInsideTheClipAndMatchTheProfile) {
    const Rect clip{-50.f, -50.f, 60.f, 100.f}; // a part of the tile, as a slice of a nine-slice
    for (float position : {0.2f, 0.45f, 0.5f, 0.7f}) {
        std::vector<LightSweep::Vertex> t;
        LightSweep::build(kTile, clip, position, t);
        // Three vertices to a triangle, with none left over.
        ASSERT_EQ(t.size() % 3, 0u);
        for (const auto& v : t) {
            EXPECT_GE(v.local.x, clip.x - 1e-3f);
            EXPECT_LE(v.local.x, clip.x + clip.width + 1e-3f);
            EXPECT_GE(v.local.y, clip.y - 1e-3f);
            EXPECT_LE(v.local.y, clip.y + clip.height + 1e-3f);
        }
        // Wherever the band shows inside the clip the triangles cover it with its brightness.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                // A grid of 21 x 21 points, edges included: i = 10 gives x = -50 + 60 x 10 / 20 =
                // -20.
                Vec2 p{clip.x + clip.width * i / 20.f, clip.y + clip.height * j / 20.f};
                // Asked of the whole tile, not the clip: the band's place must not depend on the
                // slice, or it would break at the seams.
                float expected = LightSweep::intensityAt(kTile, position, p);
                float got = litAt(t, p);
                // Where the band is dark the triangles may be missing or nearly black; -1 and 0
                // both pass.
                if (expected > 1e-3f)
                    EXPECT_NEAR(got, expected, 2e-3f)
                        << "position " << position << " at " << p.x << "," << p.y;
                else
                    EXPECT_LT(got, 1e-3f);
            }
    }
}

TEST(LightSweep, NothingForAnEmptyRectangleOrABadPosition) {
    std::vector<LightSweep::Vertex> t;
    // In turn an image without width, a clip without height, and a position that is no number.
    LightSweep::build({0, 0, 0, 10}, kTile, 0.5f, t);
    LightSweep::build(kTile, {0, 0, 10, 0}, 0.5f, t);
    LightSweep::build(kTile, kTile, NAN, t);
    EXPECT_TRUE(t.empty());
}

} // namespace
