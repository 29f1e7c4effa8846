// The tray's scroll view: the drag threshold, inertia, the ends, scrolling switched off, and the
// mouse wheel.
#include "UiFixture.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

namespace engine::testing {
namespace {

// A 400 x 200 viewport at the screen's centre with a 1000-wide content whose pivot is on its left
// edge. The content's x runs from -200 (left end shown) to -800 (right end shown).
class ScrollRectTest : public UiFixture {
protected:
    // The base class has already built the canvas when this runs. The view's Image gives presses
    // and the wheel a target, as the content has none of its own. With the pivot on its left edge,
    // the content's local x is where its left end stands: -200 is flush with the viewport, and the
    // 1000 - 400 = 600 units of travel lead to -800.
    ScrollRectTest() {
        view = box(canvas, "Tray", {0, 0}, {400, 200});
        view->addComponent<RectMask2D>();
        scroll = view->addComponent<ScrollRect>();
        scroll->setVertical(false);
        content = view->createChild("Content");
        content->setPivot({0.f, 0.5f});
        content->setSizeDelta({1000, 200});
        content->setLocalPosition({-200, 0, 0});
        scroll->setContent(content);
    }

    float x() const { return content->localPosition().x; }

    // Press at world x0, then move the pointer by `step` pixels per frame for `frames` frames.
    void pressAndMove(float x0, float step, int frames) {
        // The press gets a frame of its own, so it is handled before the first movement arrives.
        driver.press(screenOfWorld({x0, 0}));
        driver.step();
        at = x0;
        moveBy(step, frames);
    }
    void moveBy(float step, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The pointer's place carries over between calls, so a test can go on with moveBy() or
            // release() from where the last movement ended.
            at += step;
            driver.move(screenOfWorld({at, 0}));
            driver.step();
        }
    }
    void release() {
        driver.release(screenOfWorld({at, 0}));
        driver.step();
    }

    Node* view = nullptr;
    Node* content = nullptr;
    ScrollRect* scroll = nullptr;
    float at = 0.f;
};

TEST_F(ScrollRectTest, MovesOnlyOnceThePointerPassedTheThreshold) {
    // 8 px must not start a drag and 12 px must, which puts the threshold between the two.
    pressAndMove(0, -4, 2); // 8 px
    EXPECT_FLOAT_EQ(x(), -200);
    EXPECT_FALSE(scroll->isDragging());
    moveBy(-4, 1); // 12 px: the drag begins here
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_FLOAT_EQ(x(), -200) << "the content does not jump by the threshold";
    moveBy(-10, 5);
    // Only the five moves after the start of the drag count: 5 x 10 = 50 units, and the first 12
    // px are not made up for.
    EXPECT_NEAR(x(), -250, 1e-3);
}

TEST_F(ScrollRectTest, AFlingCoastsAndComesToRestExactlyAtTheEnd) {
    // The pointer travels 320 px, from 150 to -170, and so stays over the viewport.
    pressAndMove(150, -40, 8);
    float atRelease = x();
    release();
    // 40 px a frame at 60 frames a second is 2400 units a second; the bound leaves room for how
    // the speed is measured.
    EXPECT_LT(scroll->velocity().x, -1000.f);
    driver.step();
    EXPECT_LT(x(), atRelease) << "inertia carries the content on after the release";

    // The overshoot lasts only some frames, so the lowest position is tracked throughout the three
    // seconds.
    float lowest = x();
    for (int i = 0; i < 180; ++i) {
        driver.step();
        lowest = std::min(lowest, x());
    }
    EXPECT_LT(lowest, -800.f) << "fast enough to overshoot the end elastically";
    EXPECT_GT(lowest, -800.f - 200.f) << "but never by more than the viewport";
    EXPECT_FLOAT_EQ(x(), -800.f);
    // Exactly zero, so the content has really stopped and is not still creeping towards the end.
    EXPECT_EQ(scroll->velocity().x, 0.f);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1.f);
}

TEST_F(ScrollRectTest, AClampedFlingStopsAtTheEndWithoutOvershoot) {
    scroll->movementType = MovementType::Clamped;
    pressAndMove(150, -40, 8);
    release();
    float lowest = x();
    for (int i = 0; i < 120; ++i) {
        driver.step();
        lowest = std::min(lowest, x());
    }
    // The lowest position equals the end, which shows both that the fling got there and that no
    // frame went past it.
    EXPECT_FLOAT_EQ(lowest, -800.f);
    EXPECT_FLOAT_EQ(x(), -800.f);
}

TEST_F(ScrollRectTest, PulledPastTheEndItYieldsLessThanThePointerAndSpringsBack) {
    pressAndMove(-150, 20, 16); // 320 px to the right, while the left end is already shown
    // How far the left end has come away from the viewport's edge; zero would mean that the
    // content did not yield at all.
    float pulled = x() - (-200.f);
    EXPECT_GT(pulled, 0.f);
    // The pointer moved 320 px, so the pull has to be weaker than one to one.
    EXPECT_LT(pulled, 300.f);
    moveBy(0, 10); // hold still: no fling
    release();
    driver.stepSeconds(1.f);
    EXPECT_FLOAT_EQ(x(), -200.f);
}

TEST_F(ScrollRectTest, HoldingStillBeforeTheReleaseLeavesNoSpeed) {
    // 200 px to the left from the near end leaves the content well between the ends, so no spring
    // can move it after the release.
    pressAndMove(150, -20, 10);
    moveBy(0, 12); // 0.2 s without movement
    release();
    EXPECT_EQ(scroll->velocity().x, 0.f);
    float here = x();
    driver.step(30);
    EXPECT_FLOAT_EQ(x(), here);
}

TEST_F(ScrollRectTest, SwitchedOffMidDragTheContentStopsAtOnce) {
    pressAndMove(150, -20, 6);
    ASSERT_TRUE(scroll->isDragging());
    // Taken before the switch, so any later movement shows: from the pointer going on, from a
    // fling on release or from inertia.
    float frozen = x();
    scroll->setHorizontal(false); // a piece was lifted out of the tray
    moveBy(-20, 6);
    EXPECT_FLOAT_EQ(x(), frozen);
    release();
    EXPECT_EQ(scroll->velocity().x, 0.f);
    driver.step(30);
    EXPECT_FLOAT_EQ(x(), frozen);

    scroll->setHorizontal(true);
    // The old drag is over, so scrolling resumes with a new press.
    pressAndMove(150, -20, 6);
    EXPECT_LT(x(), frozen) << "switched back on, it scrolls again";
}

TEST_F(ScrollRectTest, SwitchedOffWhileCoastingItStopsAtOnce) {
    pressAndMove(150, -40, 6);
    release();
    driver.step(2);
    scroll->setHorizontal(false);
    // Read before another frame runs. The content is still far from -800, so only the switch can
    // be what stops it.
    float here = x();
    driver.step(30);
    EXPECT_FLOAT_EQ(x(), here);
}

TEST_F(ScrollRectTest, APressStopsACoastingContent) {
    pressAndMove(150, -30, 6);
    release();
    driver.step(2);
    driver.press(screenOfWorld({0, 0}));
    driver.step();
    // Read after the frame that handles the press; from then on the content must stand still for
    // as long as the pointer is held.
    float here = x();
    driver.step(20);
    EXPECT_FLOAT_EQ(x(), here);
    driver.release(screenOfWorld({0, 0}));
    driver.step();
}

TEST_F(ScrollRectTest, ADragFromAButtonInTheContentScrollsAndCancelsTheClick) {
    int clicks = 0;
    Button* item = button(content, "Item", {100, 0}, {100, 100}, &clicks);
    // Kept from before the scroll: the moves are offsets from this fixed point, while screenOf()
    // would follow the item as the content moves.
    Vec2 start = screenOf(item->node());
    driver.press(start);
    driver.step();
    EXPECT_TRUE(item->isPressed());
    for (int i = 1; i <= 6; ++i) {
        // The offsets grow from 5 to 30 px, so the drag begins on the way.
        driver.move(start + Vec2(-5.f * i, 0));
        driver.step();
    }
    EXPECT_FALSE(item->isPressed()) << "the drag took the press over";
    EXPECT_LT(x(), -200.f);
    driver.move(start);
    driver.step();
    // The release lands on the item at its present place. Even over the button that was pressed,
    // it must not click, since the drag has taken the press over.
    driver.release(screenOf(item->node()));
    driver.step();
    EXPECT_EQ(clicks, 0);

    driver.tap(screenOf(item->node()));
    EXPECT_EQ(clicks, 1) << "a tap without movement still clicks";
}

// A content let go at `start` with `speed`: coasting into the far end, and springing back from
// past the near end fast enough to coast on inside.
struct CoastCase {
    const char* name;
    // Start is the content's local x, where -200 is the near end and -800 the far one; speed is in
    // units a second, negative to the left.
    float start, speed;
    bool reachesFarEnd;
};

// Not based on UiFixture, whose own driver would live alongside the ones the runs create.
class ScrollRectCoasting : public ::testing::TestWithParam<CoastCase> {};

// One engine at a time: each run builds its own.
TEST_P(ScrollRectCoasting, DoesNotDependOnTheFrameRate) {
    // Plays one run at the given frame time and returns the content's x at every tenth of a
    // second. The driver is local, so its engine is gone before the next run begins.
    auto run = [](float frameTime) {
        TestDriver d(750, 1334, frameTime);
        Node* c = d.world().createRoot("Canvas");
        c->setAnchors({0, 0}, {1, 1});
        c->setSizeDelta({0, 0});
        Node* v = c->createChild("View");
        v->setSizeDelta({400, 200});
        auto* s = v->addComponent<ScrollRect>();
        Node* content = v->createChild("Content");
        content->setPivot({0.f, 0.5f});
        content->setSizeDelta({1000, 200});
        content->setLocalPosition({GetParam().start, 0, 0});
        s->setContent(content);
        s->setVelocity({GetParam().speed, 0.f});
        std::vector<float> xs;
        for (int i = 0; i < 40; ++i) { // 4 s: long enough to come to rest
            // The samples fall on the same times at both rates: 0.1 s is 2 frames of 1/20 s or 12
            // frames of 1/120 s.
            d.stepSeconds(0.1f);
            xs.push_back(content->localPosition().x);
        }
        return xs;
    };
    auto slow = run(1.f / 20.f), fast = run(1.f / 120.f);
    ASSERT_EQ(slow.size(), fast.size());
    for (size_t i = 0; i < slow.size(); ++i)
        EXPECT_NEAR(slow[i], fast[i], 0.5f) << "at " << (i + 1) * 0.1 << " s";
    EXPECT_LT(fast.back(), -200.f) << "it ends inside";
    // Two equal samples in a row, compared exactly, mean that it no longer moves.
    EXPECT_EQ(fast.back(), fast[fast.size() - 2]) << "and at rest";
    if (GetParam().reachesFarEnd) {
        EXPECT_LT(*std::min_element(fast.begin(), fast.end()), -800.f) << "past the far end, elastically";
        EXPECT_FLOAT_EQ(fast.back(), -800.f);
    }
}

// The second case starts 70 units past the near end, at -130 against -200, and is fast enough to
// cross the whole travel as well.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollRectCoasting,
                         ::testing::Values(CoastCase{"IntoTheFarEnd", -200.f, -2500.f, true},
                                           CoastCase{"BackFromPastTheNearEnd", -130.f, -5000.f, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ScrollRectTest, NormalizedPositionMapsTheEnds) {
    scroll->setHorizontalNormalizedPosition(1.f);
    EXPECT_FLOAT_EQ(x(), -800.f);
    scroll->setHorizontalNormalizedPosition(0.5f);
    // Half of the 600 units of travel from -200. The setter moves the content at once, without a
    // frame.
    EXPECT_FLOAT_EQ(x(), -500.f);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0.5f);
}

TEST_F(ScrollRectTest, AContentNarrowerThanTheViewportRestsByItsPivot) {
    content->setSizeDelta({300, 200});
    // The 300 units start out centred in the 400-wide viewport. With nothing to scroll, the pivot
    // decides where they rest, and at 0 that is the left edge, -200.
    content->setLocalPosition({-150, 0, 0});
    driver.step(40);
    EXPECT_FLOAT_EQ(x(), -200.f) << "pivot on the left: the tray sits on the left";
}

TEST_F(ScrollRectTest, ADestroyedContentIsNone) {
    content->destroyNow();
    // destroyNow() takes effect without a frame, so the scroll view must report no content
    // straight away.
    EXPECT_EQ(scroll->content(), nullptr);
    // A whole gesture without content only has to run through. x() is not read here, as it goes
    // through the fixture's own pointer to the destroyed node.
    pressAndMove(150, -20, 6);
    release();
    driver.step(5);
}

// The wheel over a sideways strip: either wheel moves it, towards the player or to the right
// showing what lies further right, 90 units a notch, and never past an end.
struct WheelCase {
    const char* name;
    // x is the sideways wheel, y the usual one, negative towards the player.
    Vec2 notches;
    float x; // the content's position afterwards, from -200
};

class ScrollRectWheel : public ScrollRectTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(ScrollRectWheel, MovesTheStripUnderThePointer) {
    const WheelCase& c = GetParam();
    // Starting in the middle leaves 300 units to either side, so the small cases stay clear of the
    // ends.
    scroll->setHorizontalNormalizedPosition(0.5f); // x -500
    driver.scroll(screenOfWorld({100, 0}), c.notches);
    driver.step();
    EXPECT_FLOAT_EQ(x(), c.x);
    EXPECT_FLOAT_EQ(content->localPosition().y, 0.f);
    EXPECT_EQ(scroll->velocity(), Vec2(0.f)) << "the wheel sets no fling going";
}

// From -500, one notch down or right takes 90 off: -590. Two up add 180: -320. Half a notch left
// adds 45: -455. Ten notches would be 900 units and stop at the end, -800 or -200.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollRectWheel,
                         ::testing::Values(WheelCase{"DownShowsTheRight", {0.f, -1.f}, -590.f},
                                           WheelCase{"UpShowsTheLeft", {0.f, 2.f}, -320.f},
                                           WheelCase{"RightShowsTheRight", {1.f, 0.f}, -590.f},
                                           WheelCase{"ATouchpadsFraction", {-0.5f, 0.f}, -455.f},
                                           WheelCase{"StopsAtTheRightEnd", {0.f, -10.f}, -800.f},
                                           WheelCase{"StopsAtTheLeftEnd", {0.f, 10.f}, -200.f}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ScrollRectTest, TheWheelOutsideTheViewOrWithScrollingOffMovesNothing) {
    // The strip covers only y -100..100.
    driver.scroll(screenOfWorld({0, 300}), {0.f, -1.f}); // above the strip
    driver.step();
    EXPECT_FLOAT_EQ(x(), -200.f);
    scroll->setHorizontal(false);
    driver.scroll(screenOfWorld({0, 0}), {0.f, -1.f});
    driver.step();
    EXPECT_FLOAT_EQ(x(), -200.f);
}

TEST_F(ScrollRectTest, TheWheelOverAButtonInsideTheStripScrollsTheStrip) {
    int clicks = 0;
    // Its centre is 300 from the content's left end at -200, so world x 100, right where the wheel
    // turns.
    button(content, "Piece", {300, 0}, {150, 150}, &clicks);
    driver.scroll(screenOfWorld({100, 0}), {0.f, -1.f});
    driver.step();
    EXPECT_FLOAT_EQ(x(), -290.f);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollRectTest, AVerticalListTakesTheWheelUpAndDown) {
    // Covers y 250..550, well clear of the strip.
    Node* list = box(canvas, "List", {0, 400}, {300, 300});
    auto* vertical = list->addComponent<ScrollRect>();
    vertical->setHorizontal(false);
    Node* items = list->createChild("Items");
    // With the pivot on the top edge, local y is the top of the items, and scrolling down the list
    // raises it.
    items->setPivot({0.5f, 1.f});
    items->setSizeDelta({300, 1200});
    items->setLocalPosition({0, 150, 0}); // its top at the view's top
    vertical->setContent(items);
    driver.scroll(screenOfWorld({0, 400}), {0.f, -3.f});
    driver.step();
    // Three notches of 90 from 150; one notch back then gives 330.
    EXPECT_FLOAT_EQ(items->localPosition().y, 420.f) << "towards the player: the list moves up";
    driver.scroll(screenOfWorld({0, 400}), {0.f, 1.f});
    driver.step();
    EXPECT_FLOAT_EQ(items->localPosition().y, 330.f);
    EXPECT_FLOAT_EQ(x(), -200.f) << "the strip below is not under the pointer";
}

} // namespace
} // namespace engine::testing
