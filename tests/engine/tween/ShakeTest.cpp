// Shakes and punches: they stay within their strength, turn as often as asked and come back.
#include "TweenFixture.hpp"

#include <cmath>
#include <vector>

namespace engine::testing {
namespace {

// The tests run a shake or punch one short frame at a time and examine the path it leaves. Record
// turns the node's positions into offsets from the start, and reversals counts how often one axis
// changes direction. The recurring checks are that no offset exceeds the strength and that the
// node ends exactly where it began. Random shakes may take any path within those limits, while
// regular ones are checked at computed turning points.
class Shake : public TweenFixture {
protected:
    Shake() {
        // At 200 frames a second the expected turns fall on whole frames; 0.1 s, for example, is
        // frame 20.
        driver.setFrameTime(1.f / 200.f);
        node->setLocalPosition({100, 50, 3});
    }

    // Offsets from the start, one per frame, until the tween is over.
    std::vector<Vec3> record(TweenHandle h, Vec3 start) {
        std::vector<Vec3> offsets;
        // The cap of 10000 frames, 50 s of play, stops the loop if a tween never ends.
        while (h.isActive() && offsets.size() < 10000) {
            frame();
            offsets.push_back(node->localPosition() - start);
        }
        return offsets;
    }

    // How often the motion along one axis turns round.
    static int reversals(const std::vector<Vec3>& offsets, int axis) {
        int turns = 0;
        float lastDirection = 0.f;
        for (size_t i = 1; i < offsets.size(); ++i) {
            float d = offsets[i][axis] - offsets[i - 1][axis];
            // Steps this small are skipped without touching the last direction, so a moment of
            // standing still neither counts as a turn nor hides one.
            if (std::abs(d) < 1e-6f)
                continue;
            float direction = d > 0.f ? 1.f : -1.f;
            // The first movement has no earlier direction and is no turn. Offsets 0, 3, 6, 2, -1
            // go up, up, down, down, which is one turn.
            if (lastDirection != 0.f && direction != lastDirection)
                ++turns;
            lastDirection = direction;
        }
        return turns;
    }
};

TEST_F(Shake, StaysWithinItsStrengthOnEachAxisAndReturnsToTheStart) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // Fixed seeds make each round repeatable, so a failure can be run again.
        Random::seed(seed);
        const Vec3 start = node->localPosition();
        auto offsets = record(Tweens::shakePosition(node, 1.f, {6, 0, 0}, 5.f, 90.f, false, false), start);
        float largest = 0.f;
        for (const Vec3& o : offsets) {
            EXPECT_LE(std::abs(o.x), 6.f + 1e-4f);
            EXPECT_EQ(o.y, 0.f);
            EXPECT_EQ(o.z, 0.f);
            largest = std::max(largest, std::abs(o.x));
        }
        EXPECT_GT(largest, 5.9f) << "the first swing goes the full strength, seed " << seed;
        EXPECT_EQ(node->localPosition(), start) << "seed " << seed;
        // With randomness a swing may carry on in the same direction, so the vibrato of 5 is only
        // an upper limit.
        EXPECT_LE(reversals(offsets, 0), 5);
    }
}

TEST_F(Shake, WithoutRandomnessSwingsStraightBackAndForthAsOftenAsTheVibrato) {
    const Vec3 start = node->localPosition();
    auto offsets = record(Tweens::shakePosition(node, 1.f, {6, 0, 0}, 5.f, 0.f, false, false), start);
    EXPECT_EQ(reversals(offsets, 0), 5);
    // The turns lie at 0.1, 0.3, 0.5, 0.7 and 0.9 s, each the full strength, alternating sides.
    for (int k = 0; k < 5; ++k) {
        // Turn k comes at frame 20 + 40k, and frame n is stored at index n - 1. Turn 1 is at 0.3
        // s, frame 60, index 59.
        float x = offsets[static_cast<size_t>(20 + 40 * k - 1)].x;
        EXPECT_NEAR(std::abs(x), 6.f, 1e-3f) << "turn " << k;
        if (k > 0) {
            EXPECT_LT(x * offsets[static_cast<size_t>(20 + 40 * (k - 1) - 1)].x, 0.f);
        }
    }
    EXPECT_EQ(node->localPosition(), start);
}

TEST_F(Shake, InAPlaneStaysInsideItsBoxAndFadesOut) {
    const Vec3 start = node->localPosition();
    auto offsets = record(Tweens::shakePosition(node, 1.f, {50, 50, 1}, 10.f, 90.f, false, true), start);
    float firstQuarter = 0.f, lastQuarter = 0.f; // the largest swing in each
    for (size_t i = 0; i < offsets.size(); ++i) {
        const Vec3& o = offsets[i];
        EXPECT_LE(std::abs(o.x), 50.f + 1e-3f);
        EXPECT_LE(std::abs(o.y), 50.f + 1e-3f);
        EXPECT_LE(std::abs(o.z), 1.f + 1e-4f);
        // Each axis is divided by its own strength, so 1 means a full swing along one axis.
        float size = std::hypot(o.x / 50.f, o.y / 50.f);
        if (i < offsets.size() / 4)
            firstQuarter = std::max(firstQuarter, size);
        if (i >= offsets.size() * 3 / 4)
            lastQuarter = std::max(lastQuarter, size);
        // In the last tenth of the shake, less than a quarter of the strength may remain.
        if (i > offsets.size() * 9 / 10) {
            EXPECT_LT(size, 0.25f) << "faded out near the end";
        }
    }
    EXPECT_GT(firstQuarter, 0.9f);
    EXPECT_LT(lastQuarter, 0.4f);
    EXPECT_EQ(node->localPosition(), start);
}

TEST_F(Shake, SnappingKeepsWholeNumbers) {
    // The start is whole on every axis, so the offsets are whole exactly when the snapped
    // positions are.
    node->setLocalPosition({100, 50, 0});
    auto offsets =
        record(Tweens::shakePosition(node, 0.5f, {20, 20, 0}, 10.f, 90.f, true, false), {100, 50, 0});
    for (const Vec3& o : offsets) {
        EXPECT_EQ(o.x, std::round(o.x));
        EXPECT_EQ(o.y, std::round(o.y));
    }
}

TEST_F(Shake, RotationShakeReturnsToItsAngles) {
    node->setLocalEulerAngles({0, 0, 15});
    TweenHandle h = Tweens::shakeRotation(node, 0.5f, {0, 0, 30}, 10.f);
    float largest = 0.f;
    while (h.isActive()) {
        frame();
        // The shake swings about the starting angle of 15, so that is taken off before comparing
        // with the strength of 30.
        float d = node->localEulerAngles().z - 15.f;
        EXPECT_LE(std::abs(d), 30.f + 1e-4f);
        largest = std::max(largest, std::abs(d));
    }
    EXPECT_GT(largest, 10.f);
    EXPECT_EQ(node->localEulerAngles(), Vec3(0, 0, 15));
}

TEST_F(Shake, PunchHitsInItsDirectionFirstAndSwingsBackByElasticity) {
    const Vec3 start = node->localPosition();
    auto offsets = record(Tweens::punchPosition(node, {0, 5, 0}, 1.f, 4.f, 0.5f), start);
    // Turns at 0.125, 0.375, 0.625 and 0.875 s: +5, then -0.5 x 3.75, +2.5, -0.5 x 1.25.
    const float expected[] = {5.f, -1.875f, 2.5f, -0.625f};
    // The turns are 0.25 s apart, or 50 frames: turn 0 is frame 25 at index 24, turn 1 is frame 75
    // at index 74.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(offsets[static_cast<size_t>(25 + 50 * k - 1)].y, expected[k], 1e-3f) << "turn " << k;
    for (const Vec3& o : offsets)
        EXPECT_EQ(o.x, 0.f);
    EXPECT_EQ(node->localPosition(), start);
}

TEST_F(Shake, PunchWithoutElasticityNeverCrossesTheStart) {
    Vec3 start = node->localScale();
    // With an elasticity of 0 the swings back have no size, so the scale may return to its start
    // but not drop below it.
    TweenHandle h = Tweens::punchScale(node, {0.3f, 0.3f, 0}, 1.f, 6.f, 0.f);
    while (h.isActive()) {
        frame();
        EXPECT_GE(node->localScale().x, start.x - 1e-5f);
    }
    EXPECT_EQ(node->localScale(), start);
}

TEST_F(Shake, EndlessPunchKeepsBobbing) {
    const Vec3 start = node->localPosition();
    Tweens::punchPosition(node, {0, 5, 0}, 3.f, 10.f, 1.f).setLoops(-1);
    std::vector<Vec3> offsets;
    // 7 s of frames cover two loops of 3 s and the first second of the third. With a vibrato of 10
    // the first turn comes 0.05 s into a loop, so the third loop's full hit is at frame 1210.
    for (int i = 0; i < 200 * 7; ++i) {
        frame();
        offsets.push_back(node->localPosition() - start);
    }
    // The third loop starts over with a full hit.
    EXPECT_NEAR(offsets[static_cast<size_t>(200 * 6 + 10 - 1)].y, 5.f, 1e-3f);
    EXPECT_TRUE(Tweens::isTweening(node));
}

} // namespace
} // namespace engine::testing
