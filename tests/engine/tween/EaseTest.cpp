// The easing curves at known points, their ends and their shapes.
#include "engine/tween/Ease.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace engine {
namespace {

// The tests sample evaluate and compare the results with what each curve promises. Tables supply
// the curves and points for the parameterised tests: fixed values, exact ends, no jump beside the
// ends, and no step backwards. Two plain tests add the symmetry of the in-out curves and the
// height of the OutBack overshoot.
struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

// GoogleTest prints a failing parameter through this operator, and the curve appears as its enum
// number.
std::ostream& operator<<(std::ostream& os, const EasePoint& p) {
    return os << "curve " << static_cast<int>(p.ease) << " at " << p.t;
}

class EaseAtKnownPoints : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseAtKnownPoints, MatchesTheCurve) {
    const EasePoint& p = GetParam();
    EXPECT_NEAR(evaluate(p.ease, p.t), p.expected, 1e-5f);
}

// The values can be worked out by hand: OutQuad at 0.25 is 1 - 0.75 x 0.75 = 0.4375, and
// InOutCubic there is 4 x 0.25 cubed = 0.0625.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseAtKnownPoints,
    ::testing::Values(EasePoint{Ease::Linear, 0.25f, 0.25f}, EasePoint{Ease::Linear, 0.7f, 0.7f},
                      EasePoint{Ease::OutQuad, 0.25f, 0.4375f}, EasePoint{Ease::OutQuad, 0.5f, 0.75f},
                      EasePoint{Ease::OutQuad, 0.75f, 0.9375f}, EasePoint{Ease::OutBack, 0.25f, 0.8174096f},
                      EasePoint{Ease::OutBack, 0.5f, 1.0876975f}, EasePoint{Ease::OutBack, 0.75f, 1.0641365f},
                      EasePoint{Ease::InOutCubic, 0.25f, 0.0625f}, EasePoint{Ease::InOutCubic, 0.5f, 0.5f},
                      EasePoint{Ease::InOutCubic, 0.75f, 0.9375f},
                      EasePoint{Ease::InOutSine, 0.25f, 0.1464466f}, EasePoint{Ease::InOutSine, 0.5f, 0.5f},
                      EasePoint{Ease::InOutSine, 0.75f, 0.8535534f}));

class EaseShape : public ::testing::TestWithParam<Ease> {};

TEST_P(EaseShape, StartsExactlyAtZeroAndEndsExactlyAtOne) {
    // The comparison is exact, so a rounding error left at either end fails.
    EXPECT_EQ(evaluate(GetParam(), 0.f), 0.f);
    EXPECT_EQ(evaluate(GetParam(), 1.f), 1.f);
}

TEST_P(EaseShape, IsContinuousNearBothEnds) {
    // A step of 0.0001 may move the value by at most 0.001, which catches a curve that is right at
    // its ends but jumps beside them.
    EXPECT_NEAR(evaluate(GetParam(), 1e-4f), 0.f, 1e-3f);
    EXPECT_NEAR(evaluate(GetParam(), 1.f - 1e-4f), 1.f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(AllCurves, EaseShape,
                         ::testing::Values(Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::InOutCubic,
                                           Ease::InOutSine));

class MonotonicEase : public ::testing::TestWithParam<Ease> {};

TEST_P(MonotonicEase, NeverGoesBackNorLeavesTheUnitRange) {
    float previous = 0.f;
    for (int i = 1; i <= 100; ++i) {
        float v = evaluate(GetParam(), i / 100.f);
        // Previous starts at 0, so this check also keeps the values from going below 0.
        EXPECT_GE(v, previous) << "at " << i / 100.f;
        EXPECT_LE(v, 1.f);
        previous = v;
    }
}

// OutBack is left out because it passes 1 on its way, with 1.0876975 at 0.5.
INSTANTIATE_TEST_SUITE_P(AllButOutBack, MonotonicEase,
                         ::testing::Values(Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::InOutSine));

TEST(Ease, InOutCurvesAreSymmetricAboutTheMiddle) {
    for (Ease e : {Ease::InOutCubic, Ease::InOutSine})
        for (float t : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(evaluate(e, 1.f - t), 1.f - evaluate(e, t), 1e-5f);
}

TEST(Ease, OutBackOvershootsByAboutTenPercentThenSettles) {
    float peak = 0.f;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, evaluate(Ease::OutBack, i / 1000.f));
    // The peak lies between the table's samples at 0.5 and 0.75, so a fine walk of 1000 steps is
    // needed to find it.
    EXPECT_NEAR(peak, 1.1f, 0.005f);
}

} // namespace
} // namespace engine
