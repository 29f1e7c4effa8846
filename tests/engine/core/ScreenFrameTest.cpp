// The game's portrait frame in surfaces of every shape, and the pointer measured from it.
#include "engine/core/ScreenFrame.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Input.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Checks where the portrait frame lies inside a window and how pointer and wheel input is measured
// from it. Each of these cases gives a window size and the expected left edge and width, which go
// straight to ScreenFrame::fit(). The input tests use a 900 by 600 window with bars at both sides.
// Events queued on the backend are in window pixels, while the driver's own scroll() takes
// positions measured from the frame.
struct FitCase {
    int windowWidth, windowHeight;
    int x, width; // the frame always has the window's height
};

class ScreenFrameFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFrameFit, KeepsTheDesignsShapeAtFullHeightOnSquarerWindows) {
    const FitCase& c = GetParam();
    const ScreenFrame f = ScreenFrame::fit(c.windowWidth, c.windowHeight);
    EXPECT_EQ(f.windowWidth, c.windowWidth);
    EXPECT_EQ(f.windowHeight, c.windowHeight);
    EXPECT_EQ(f.x, c.x);
    // Where the window is too wide, the width is height * 750 / 1334 rounded down: 600 gives 337.
    // The spare 563 pixels are halved and rounded down, which puts the frame at x 281.
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.y, 0);
    EXPECT_EQ(f.height, c.windowHeight);
}

// The last shapes test the limits: a height of 1 would round to no width at all, so the frame
// keeps at least one pixel. At 1080 by 1920 the rounded width would be 1079, and the frame takes
// the whole window instead.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenFrameFit,
                         ::testing::Values(FitCase{750, 1334, 0, 750},   // the design
                                           FitCase{1080, 2340, 0, 1080}, // taller: all frame
                                           FitCase{1080, 1920, 0, 1080}, // 16:9, a pixel short
                                           FitCase{450, 800, 0, 450}, FitCase{900, 600, 281, 337},
                                           FitCase{700, 900, 97, 505}, FitCase{1920, 1080, 656, 607},
                                           FitCase{768, 1024, 96, 575}, FitCase{1, 1, 0, 1},
                                           FitCase{5000, 1, 2499, 1}));

TEST(ScreenFrame, PressesOnTheBarsAreDroppedAndAHeldPointerStaysOnTheFrame) {
    TestDriver d(900, 600); // the frame: 337 pixels wide from x 281
    d.backend().queue({Input::EventKind::PointerDown, {100, 300}});
    d.step();
    EXPECT_FALSE(Input::pointerDown());
    d.backend().queue({Input::EventKind::PointerUp, {100, 300}});
    d.step();
    EXPECT_FALSE(Input::pointerUp()) << "the rest of a dropped press is dropped too";

    d.backend().queue({Input::EventKind::PointerDown, {300, 300}});
    d.step();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vec2(19, 300)) << "measured from the frame";
    // From the frame this is (609, 700), which is held to its size of 337 by 600.
    d.backend().queue({Input::EventKind::PointerMove, {890, 700}});
    d.step();
    EXPECT_EQ(Input::pointerPosition(), Vec2(337, 600)) << "held at the frame's corner";
    // A release outside the frame still counts, because its press began on the frame.
    d.backend().queue({Input::EventKind::PointerUp, {-20, 300}});
    d.step();
    EXPECT_TRUE(Input::pointerUp());
    EXPECT_EQ(Input::pointerPosition(), Vec2(0, 300));
}

TEST(ScreenFrame, TheWheelCountsOnlyOverTheFrame) {
    TestDriver d(900, 600);
    d.backend().queue({Input::EventKind::Scroll, {50, 300}, {0, 1}});
    d.step();
    EXPECT_EQ(d.engine().input().scroll, Vec2(0.f));
    d.scroll({10, 20}, {0.f, -1.5f});
    // Turns within one frame add up, here to (0.5, -1.5).
    d.scroll({10, 20}, {0.5f, 0.f});
    d.step();
    EXPECT_EQ(d.engine().input().scroll, Vec2(0.5f, -1.5f));
    EXPECT_EQ(d.engine().input().scrollPosition, Vec2(10, 20));
    d.step();
    EXPECT_EQ(d.engine().input().scroll, Vec2(0.f)) << "one frame's turn";
}

} // namespace
