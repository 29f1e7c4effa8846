// Pointer state per frame, the shared random source, the clock and the log.
#include "engine/core/Input.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Feeds pointer and key events to a headless driver, steps it and reads the state Input shows for
// that frame: down and up last one frame, held lasts from the press to the release. Random, Clock
// and Log are checked directly, without frames. The random seed and the clock's fixed date and
// language are static state that outlives a test, so the clock test puts its own settings back.
TEST(Input, PressHoldReleaseAcrossFrames) {
    TestDriver d;
    d.press({10, 20});
    d.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), Vec2(10, 20));
    d.move({30, 40});
    d.step();
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_EQ(Input::pointerPosition(), Vec2(30, 40));
    d.release({35, 45});
    d.step();
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_FALSE(Input::pointerHeld());
    d.step();
    EXPECT_FALSE(Input::pointerUp());
}

TEST(Input, AQuickTapInOneFrameIsBothPressAndReleaseAndASecondTapWaits) {
    TestDriver d;
    d.press({1, 1});
    d.release({1, 1});
    d.press({5, 5});
    d.release({5, 5});
    // Both taps are already queued, yet this frame takes just the first; taking the second as well
    // would overwrite the position (1, 1).
    d.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_EQ(Input::pointerPosition(), Vec2(1, 1));
    d.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vec2(5, 5));
}

TEST(Input, BackKeyIsSeenForOneFrame) {
    TestDriver d;
    d.back();
    d.step();
    EXPECT_TRUE(Input::backPressed());
    d.step();
    EXPECT_FALSE(Input::backPressed());
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    Random::seed(42);
    std::vector<int> first;
    // The upper bound is left out, so these values run from 10 to 20.
    for (int i = 0; i < 50; ++i)
        first.push_back(Random::range(10, 21));
    Random::seed(42);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Random::range(10, 21), first[i]);
    bool sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(0, 2);
        ASSERT_TRUE(v == 0 || v == 1);
        float f = Random::value();
        ASSERT_GE(f, 0.f);
        ASSERT_LE(f, 1.f);
        // The range has 59 values with 89 the highest, so 2000 draws all but surely reach it.
        sawTop |= Random::range(31, 90) == 89;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_EQ(Random::range(5, 5), 5) << "an empty range gives its start";
}

TEST(Clock, ATestCanFixTheLocalDate) {
    Clock::setNow(Clock::date(2026, 12, 23, 9, 30, 0));
    EXPECT_EQ(Clock::now().dateText(), "2026-12-23");
    EXPECT_EQ(Clock::now().dayOfWeek, 3); // a Wednesday
    EXPECT_EQ(Clock::now().text(), "2026-12-23 09:30:00");
    // No value means the real date again; a fixed date left here would reach later tests.
    Clock::setNow(std::nullopt);
    EXPECT_GE(Clock::now().year, 2024);
    Clock::setSystemLanguage("Chinese");
    EXPECT_EQ(Clock::systemLanguage(), "Chinese");
    Clock::setSystemLanguage(std::nullopt);
}

TEST(Log, CaptureKeepsEveryLevel) {
    Log::Capture cap;
    Log::debug("quiet detail");
    Log::error("-------reportEvent-------->>x");
    // Stops the test if a line is missing, before lines()[0] is indexed.
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(cap.count("reportEvent"), 1u);
}

} // namespace
