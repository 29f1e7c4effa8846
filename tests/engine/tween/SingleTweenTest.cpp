// Single tweens stepped by frames: start values, zero length, loops, delays, relative values,
// moves and rotations.
#include "TweenFixture.hpp"

#include "engine/core/Component.hpp"
#include "engine/tween/TweenManager.hpp"

#include <cmath>
#include <ostream>
#include <vector>

namespace engine::testing {
namespace {

using SingleTween = TweenFixture;

// Two frames of an eighth make 0.25 s. The start read on the first update is 50, so a quarter of
// the way to 100 is 50 + 50 * 0.25 = 62.5; a start read at creation would give 25. The y of 7 must
// survive because the tween writes x alone.
TEST_F(SingleTween, ReadsItsStartValueOnTheFirstUpdateNotWhenMade) {
    node->setLocalPosition({0, 0, 0});
    Tweens::localMoveX(node, 100.f, 1.f).setEase(Ease::Linear);
    node->setLocalPosition({50, 7, 0}); // after the tween was made, before it ran
    play(0.25f);
    EXPECT_FLOAT_EQ(node->localPosition().x, 62.5f);
    EXPECT_FLOAT_EQ(node->localPosition().y, 7.f);
}

TEST_F(SingleTween, ZeroLengthTweenCompletesOnItsFirstUpdate) {
    int completes = 0, kills = 0;
    TweenHandle h =
        Tweens::localMove(node, {10, 20, 0}, 0.f).onComplete([&] { ++completes; }).onKill([&] { ++kills; });
    // Making the tween moves nothing, even at zero length: the value, both callbacks and the end
    // of the handle wait for the first update.
    EXPECT_EQ(node->localPosition(), Vec3(0, 0, 0));
    EXPECT_TRUE(h.isActive());
    frame();
    EXPECT_EQ(node->localPosition(), Vec3(10, 20, 0));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.isActive());
    // A finished tween is gone from the manager, so more frames must not report completion again.
    frame(3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// A component that starts a move in its update, as game code does.
class StartsAMove : public ComponentOf<StartsAMove> {
public:
    static constexpr const char* kClassName = "StartsAMove";
    void update() override {
        // Without this guard each frame would add another tween, each starting from wherever the
        // node had got to.
        if (started)
            return;
        started = true;
        Tweens::localMoveX(node(), 80.f, 1.f).setEase(Ease::Linear);
    }
    bool started = false;
};

TEST_F(SingleTween, MadeDuringUpdateItsClockStartsInThatFrame) {
    node->addComponent<StartsAMove>();
    frame(); // made and first applied at position 0 in this frame
    EXPECT_FLOAT_EQ(node->localPosition().x, 0.f);
    // Two more frames are 0.25 s, and 80 * 0.25 = 20. If the frame that made the tween also
    // counted as elapsed time, x would be 30 here.
    frame(2);
    EXPECT_FLOAT_EQ(node->localPosition().x, 20.f);
}

// The comparison is exact on purpose. Adding the rounded difference to the start can miss the end
// by a last bit, so the last update has to land on the given value itself. The eighth frame, at 1
// s, is the first one past 0.9 s.
TEST_F(SingleTween, EndsExactlyOnTheValueAskedFor) {
    node->setLocalPosition({0.1f, 0.2f, 0.3f});
    Tweens::localMove(node, {0.3f, -0.7f, 1.1f}, 0.9f).setEase(Ease::OutBack);
    play(1.f);
    EXPECT_EQ(node->localPosition(), Vec3(0.3f, -0.7f, 1.1f));
}

TEST_F(SingleTween, DefaultCurveIsOutQuad) {
    Tweens::localMoveX(node, 100.f, 1.f);
    play(0.5f);
    // OutQuad is 1 - (1 - t)^2, so half time gives 1 - 0.25 = 0.75 of the way.
    EXPECT_FLOAT_EQ(node->localPosition().x, 75.f);
}

// Time counts from the start of the tween, not from the sample before. Samples must be in rising
// order and on multiples of 0.125 s, as the test plays only the gap between two of them in whole
// frames.
struct LoopSample {
    float time;
    float x;
};

struct LoopCase {
    const char* name;
    LoopType type;
    std::vector<LoopSample> samples;
};

// GoogleTest prints a parameter with this operator; without it a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& os, const LoopCase& c) {
    return os << c.name;
}

class EndlessLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

// A sample exactly on a period's end belongs to the period that just ended: Restart shows 10 at 1
// s, not 0. In Yoyo every second pass runs backwards, so 1.25 s is a quarter into the way back, 10
// - 2.5 = 7.5, and 3.75 s is three quarters into the fourth pass, 2.5.
TEST_P(EndlessLoops, KeepTheirShapeOverSeveralPeriods) {
    int steps = 0;
    Tweens::localMoveX(node, 10.f, 1.f)
        .setEase(Ease::Linear)
        .setLoops(-1, GetParam().type)
        .onStepComplete([&] { ++steps; });
    float now = 0.f;
    for (const LoopSample& s : GetParam().samples) {
        play(s.time - now);
        now = s.time;
        EXPECT_NEAR(node->localPosition().x, s.x, 1e-4f) << "at " << s.time << " s";
        // A period is counted in the frame that reaches its end, so 1 s already gives one step and
        // 3.75 s gives three.
        EXPECT_EQ(steps, static_cast<int>(std::floor(s.time))) << "at " << s.time << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, EndlessLoops,
    ::testing::Values(
        LoopCase{"Restart",
                 LoopType::Restart,
                 {{0.25f, 2.5f}, {1.f, 10.f}, {1.25f, 2.5f}, {2.5f, 5.f}, {3.75f, 7.5f}, {5.125f, 1.25f}}},
        LoopCase{"Yoyo",
                 LoopType::Yoyo,
                 {{0.25f, 2.5f}, {1.f, 10.f}, {1.25f, 7.5f}, {2.f, 0.f}, {2.25f, 2.5f}, {3.75f, 2.5f}}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SingleTween, OneLongStepOverSeveralLoopsCountsEveryLoop) {
    int steps = 0;
    Tweens::localMoveX(node, 10.f, 1.f).setEase(Ease::Linear).setLoops(-1).onStepComplete([&] { ++steps; });
    // One frame now spans three whole loops and half of the fourth: three step callbacks are due
    // in a single update, and x is 10 * 0.5 = 5.
    driver.setFrameTime(3.5f);
    frame();
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(node->localPosition().x, 5.f);
}

// The frame of 2.5 s alone would end two loops and not complete. The kill from the first loop's
// end has to finish the tween and still report loops two and three, which gives three steps and
// one completion.
TEST_F(SingleTween, KillWithCompleteFromALoopEndStillReportsTheOtherLoops) {
    int steps = 0, completes = 0;
    // The handle is declared before the tween is made because the callback captures it by
    // reference and uses it only once a frame runs.
    TweenHandle h;
    h = Tweens::localMoveX(node, 10.f, 1.f).setLoops(3).onStepComplete([&] {
        // The completing kill calls this function again for the remaining loops, so the count
        // makes sure that only the first call kills.
        if (++steps == 1)
            h.kill(true);
    });
    h.onComplete([&] { ++completes; });
    driver.setFrameTime(2.5f);
    frame();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(node->localPosition().x, 10.f);
}

// An odd number of passes ends on the target, an even number back at the start.
struct FiniteYoyoCase {
    int loops;
    float end;
};

std::ostream& operator<<(std::ostream& os, const FiniteYoyoCase& c) {
    return os << c.loops << " loops";
}

class FiniteYoyo : public TweenFixture, public ::testing::WithParamInterface<FiniteYoyoCase> {};

TEST_P(FiniteYoyo, EndsWhereItsLastPassEnds) {
    int completes = 0;
    Tweens::localMoveX(node, 10.f, 0.5f).setLoops(GetParam().loops, LoopType::Yoyo).onComplete([&] {
        ++completes;
    });
    // The extra second goes past the end, so a tween that ran one pass too many or completed twice
    // would be noticed. Three loops play 0.5 * 3 + 1 = 2.5 s.
    play(0.5f * GetParam().loops + 1.f);
    EXPECT_EQ(node->localPosition().x, GetParam().end);
    EXPECT_EQ(completes, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, FiniteYoyo,
                         ::testing::Values(FiniteYoyoCase{1, 10.f}, FiniteYoyoCase{2, 0.f},
                                           FiniteYoyoCase{3, 10.f}));

TEST_F(SingleTween, RelativeEndIsAddedToTheStartReadOnTheFirstUpdate) {
    node->setLocalPosition({5, 0, 0});
    Tweens::localMoveX(node, 10.f, 1.f).setRelative();
    node->setLocalPosition({7, 0, 0});
    play(2.f);
    // The start is 7 when the tween first runs, so the end is 7 + 10 = 17; adding to the position
    // at creation would give 15.
    EXPECT_FLOAT_EQ(node->localPosition().x, 17.f);
}

TEST_F(SingleTween, DelayHoldsTheStartUntilItRunsOut) {
    int starts = 0;
    Tweens::localMoveX(node, 100.f, 1.f).setEase(Ease::Linear).setDelay(0.5f).onStart([&] { ++starts; });
    play(0.25f);
    EXPECT_EQ(starts, 0);
    node->setLocalPosition({60, 0, 0}); // still waiting: the start is read later
    play(0.5f);                         // 0.25 s into the tween
    EXPECT_EQ(starts, 1);
    // At 0.75 s the delay has used 0.5 s, which leaves 0.25 s of the tween: 60 + (100 - 60) * 0.25
    // = 70.
    EXPECT_FLOAT_EQ(node->localPosition().x, 70.f);
}

TEST_F(SingleTween, RotateByAddsAFullTurnOnTopOfTheCurrentRotation) {
    node->setLocalEulerAngles({0, 0, 30});
    Tweens::rotateBy(node, {0, 0, 360}, 1.f).setEase(Ease::Linear);
    play(0.25f);
    // A quarter of the turn on top of 30 is 30 + 90 = 120. The angles are not wrapped, which is
    // why the end reads 390 and not 30.
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, 120.f);
    play(0.25f);
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, 210.f);
    play(0.5f);
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, 390.f);
}

// The angles are taken as plain numbers, so 720 means two full turns. A shortest way rotation
// would see 720 as 0 and stay where it is.
TEST_F(SingleTween, LocalRotateGoesToTheLiteralAngles) {
    Tweens::localRotate(node, {0, 0, 720}, 1.f).setEase(Ease::Linear);
    play(0.5f);
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, 360.f);
    play(0.5f);
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, 720.f);
}

struct ShortestCase {
    float from;
    float to;
    float halfway; // world z at half time, modulo 360
};

std::ostream& operator<<(std::ostream& os, const ShortestCase& c) {
    return os << c.from << " to " << c.to;
}

class ShortestRotation : public TweenFixture, public ::testing::WithParamInterface<ShortestCase> {};

// fmod keeps the sign of its argument, so the first call gives a value between -360 and 360.
// Adding a turn and reducing again brings it into 0 up to, but not including, 360: -10 becomes
// 350.
float turnOf(float degrees) {
    return std::fmod(std::fmod(degrees, 360.f) + 360.f, 360.f);
}

// From -90 to 420 the target is the same direction as 60, which is 150 degrees ahead. Half of that
// is -90 + 75 = -15, or 345 as a turn.
TEST_P(ShortestRotation, TakesTheShortWayAcrossTheTurn) {
    const ShortestCase& c = GetParam();
    node->setLocalEulerAngles({0, 0, c.from});
    Tweens::rotate(node, {0, 0, c.to}, 1.f).setEase(Ease::Linear);
    float largestStep = 0.f;
    float previous = c.from;
    for (int i = 0; i < 8; ++i) {
        frame();
        float z = node->eulerAngles().z;
        // remainder gives the nearest signed difference, so whole turns cancel out: going from
        // 357.5 to 0 counts as a step of 2.5, not 357.5.
        largestStep = std::max(largestStep, std::abs(std::remainder(z - previous, 360.f)));
        previous = z;
        // The fourth of eight frames is half time.
        if (i == 3) {
            EXPECT_NEAR(turnOf(z), c.halfway, 1e-3f);
        }
    }
    // The end must read as the number asked for, 420 rather than 60, although the way there was
    // chosen modulo a turn.
    EXPECT_FLOAT_EQ(node->eulerAngles().z, c.to);
    // A full half turn over eight frames at most; the long way would need far bigger steps.
    EXPECT_LE(largestStep, 180.f / 8 + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Angles, ShortestRotation,
                         ::testing::Values(ShortestCase{350.f, 10.f, 0.f}, ShortestCase{10.f, 350.f, 0.f},
                                           ShortestCase{170.f, -170.f, 180.f},
                                           ShortestCase{-90.f, 420.f, 345.f}, ShortestCase{0.f, 90.f, 45.f}));

TEST_F(SingleTween, RotateReachesWorldAnglesUnderARotatedParent) {
    root->setLocalEulerAngles({0, 0, 30});
    node->setLocalEulerAngles({0, 0, 300}); // world 330
    Tweens::rotate(node, {0, 0, 20}, 1.f);
    play(1.f);
    EXPECT_FLOAT_EQ(node->eulerAngles().z, 20.f);
    // The parent adds 30, so the local angle for world 20 is 20 - 30 = -10.
    EXPECT_FLOAT_EQ(node->localEulerAngles().z, -10.f);
}

TEST_F(SingleTween, MoveXReachesWorldXUnderAScaledParentAndKeepsY) {
    root->setLocalPosition({100, 40, 0});
    root->setLocalScale({2, 2, 1});
    node->setLocalPosition({10, 5, 0}); // world (120, 50)
    Tweens::moveX(node, 0.f, 1.f);
    Tweens::localMoveY(node, 15.f, 1.f); // runs alongside: the x move keeps the other axes as they are
    play(1.f);
    EXPECT_NEAR(node->position().x, 0.f, 1e-4f);
    // World x 0 lies 100 left of the parent, and the parent's scale of 2 halves that: (0 - 100) /
    // 2 = -50.
    EXPECT_FLOAT_EQ(node->localPosition().x, -50.f);
    EXPECT_FLOAT_EQ(node->localPosition().y, 15.f);
}

TEST_F(SingleTween, MoveGoesToAWorldPosition) {
    root->setLocalPosition({100, 0, 0});
    root->setLocalEulerAngles({0, 0, 90});
    Tweens::move(node, {0, 50, 0}, 0.5f);
    play(0.5f);
    // A tolerance is needed here because the position passes through the parent's rotation, whose
    // sine and cosine are rounded.
    EXPECT_NEAR(node->position().x, 0.f, 1e-3f);
    EXPECT_NEAR(node->position().y, 50.f, 1e-3f);
}

TEST_F(SingleTween, ScaleToAUniformValue) {
    Tweens::scale(node, 0.f, 0.5f);
    play(0.5f);
    EXPECT_EQ(node->localScale(), Vec3(0.f));
}

TEST_F(SingleTween, AnyFloatThroughAGetterAndASetter) {
    float value = 2.f;
    std::vector<float> seen;
    Tweens::to([&] { return value; },
               [&](float v) {
                   value = v;
                   seen.push_back(v);
               },
               4.f, 0.5f)
        .setEase(Ease::Linear);
    play(0.5f);
    // Half a second is four frames, each a quarter of the way from 2 to 4. The setter runs once
    // per frame, without a call for the start value or a second one at the end.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 3.f, 3.5f, 4.f}));
}

// Both tweens write x in each frame, in the order they were made, so the second write is the one
// that stays.
TEST_F(SingleTween, LaterTweenOnTheSamePropertyWinsWithinAFrame) {
    Tweens::localMoveX(node, 100.f, 1.f);
    Tweens::localMoveX(node, -100.f, 1.f);
    play(1.f);
    EXPECT_FLOAT_EQ(node->localPosition().x, -100.f);
}

TEST_F(SingleTween, RunningTweensMarkTheFrameDirty) {
    frame(2);
    // Only differences from this count are compared, as the frames after the setup may have been
    // dirty themselves.
    long before = driver.backend().dirtyFrames();
    frame(2);
    EXPECT_EQ(driver.backend().dirtyFrames(), before); // nothing moves
    Tweens::localMoveX(node, 100.f, 1.f);
    frame(2);
    // Both frames count, including the first one after the tween was made.
    EXPECT_EQ(driver.backend().dirtyFrames(), before + 2);
}

} // namespace
} // namespace engine::testing
