// When something the renderer keeps has gone unused long enough to drop: frames or seconds.
#include "engine/backend/sdl/FrameClock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::FrameClock;

namespace {

struct Case {
    const char* name;
    std::vector<double> frameEnds; // when each frame ended, in seconds
    long lastUsed;                 // the frame something was last used in (the first is 1)
    bool idle;
};

class FrameClockIdle : public ::testing::TestWithParam<Case> {};

// Idle after five frames or one second; a clock of 600 frames and a second is the renderer's.
TEST_P(FrameClockIdle, AfterManyFramesOrSomeSecondsUnused) {
    const Case& c = GetParam();
    FrameClock clock(5, 1.0);
    for (double t : c.frameEnds)
        clock.endFrame(t);
    EXPECT_EQ(clock.idle(c.lastUsed), c.idle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClockIdle,
    ::testing::Values(
        Case{"UsedInTheLatestFrameAfterAStillSpell", {0.0, 60.0}, 2, false},
        Case{"UnusedForTwoQuickFrames", {0.0, 0.016, 0.033}, 1, false},
        Case{"UnusedForFiveQuickFrames", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}, 1, false},
        Case{"UnusedForSixQuickFrames", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, 1, true},
        Case{"UnusedInTheFrameAfterAStillSpell", {0.0, 5.0}, 1, true},
        Case{"UnusedForASecondExactly", {0.0, 0.5, 1.0}, 1, false},
        Case{"UnusedForOverASecond", {0.0, 0.5, 1.01}, 1, true},
        Case{"UsedBeforeTheFramesRemembered", {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 1, true}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(FrameClock, CountsTheFramesItEnds) {
    FrameClock clock(600, 1.0);
    EXPECT_EQ(clock.frame(), 1);
    clock.endFrame(0.0);
    clock.endFrame();
    EXPECT_EQ(clock.frame(), 3);
}

} // namespace
