// Which node takes the pointer: drawing order, switched-off targets, groups and masks.
#include "UiFixture.hpp"

#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/Text.hpp"

namespace engine::testing {
namespace {

// Checks which node gets a tap when several lie under the same screen point. The tests place
// overlapping buttons that count clicks into local variables, tap through the driver and read the
// counters; some also ask EventSystem::raycast for the node itself. Points are given in world
// units, with (0, 0) at the centre of the screen. Counters are not reset between taps, so a later
// expectation includes the earlier clicks.
class RaycastTest : public UiFixture {};

TEST_F(RaycastTest, LaterSiblingsAndDeeperNodesAreOnTop) {
    int below = 0, above = 0, child = 0;
    Button* b1 = button(canvas, "Below", {0, 0}, {300, 300}, &below);
    Button* b2 = button(canvas, "Above", {100, 0}, {300, 300}, &above);
    button(b1->node(), "Child", {-100, 0}, {80, 80}, &child);
    (void)b2;

    // Below covers x -150..150 and Above -50..250, so x 50 lies in both.
    driver.tap(screenOfWorld({50, 0})); // both siblings overlap here
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    driver.tap(screenOfWorld({-100, 0})); // the child of the lower sibling
    EXPECT_EQ(child, 1);
    // Left of Above's edge at -50, and higher than the child, which ends at y 40.
    driver.tap(screenOfWorld({-140, 120})); // only the lower sibling
    EXPECT_EQ(below, 1);

    // Moving the lower button to the end of its siblings puts it on top, so the same point as in
    // the first tap now goes to it.
    b1->node()->setAsLastSibling();
    driver.tap(screenOfWorld({50, 0}));
    EXPECT_EQ(below, 2);
}

TEST_F(RaycastTest, APressOnALabelGoesToTheButtonAboveIt) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {300, 100}, &clicks);
    Node* label = b->node()->createChild("Label");
    label->setSizeDelta({200, 60});
    label->addComponent<Text>()->setText("Play");
    // The raycast yields the label, which has no click handler; the click then has to find its way
    // up to the button.
    EXPECT_EQ(EventSystem::raycast(driver.world(), screenOf(label)), label);
    driver.tap(screenOf(label));
    EXPECT_EQ(clicks, 1);
}

// Ways of taking the upper of two overlapping buttons out of the raycast; the lower one must then
// get the click.
struct IgnoredCase {
    const char* name;
    void (*apply)(Node& upper);
};

class IgnoredTargetTest : public UiFixture, public ::testing::WithParamInterface<IgnoredCase> {};

// Both buttons cover the same square and the upper one is created later, so it would win the tap
// if the case did not take it out.
TEST_P(IgnoredTargetTest, TheTargetBelowTakesThePress) {
    int lower = 0, upper = 0;
    button(canvas, "Lower", {0, 0}, {300, 300}, &lower);
    Button* up = button(canvas, "Upper", {0, 0}, {300, 300}, &upper);
    GetParam().apply(*up->node());
    driver.tap(screenOfWorld({0, 0}));
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(lower, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredTargetTest,
    ::testing::Values(
        IgnoredCase{"Inactive", [](Node& n) { n.setActive(false); }},
        IgnoredCase{"InactiveParent",
                    [](Node& n) {
                        // The holder is created after both buttons, so the moved button would
                        // still be drawn on top; only the inactive parent rules it out, as the
                        // node's own active flag stays set.
                        Node* holder = n.parent()->createChild("Holder");
                        n.setParent(holder);
                        holder->setActive(false);
                    }},
        IgnoredCase{"GraphicDisabled", [](Node& n) { n.getComponent<Image>()->setEnabled(false); }},
        IgnoredCase{"NotARaycastTarget", [](Node& n) { n.getComponent<Image>()->setRaycastTarget(false); }},
        IgnoredCase{"GroupDoesNotBlock",
                    [](Node& n) { n.addComponent<CanvasGroup>()->blocksRaycasts = false; }},
        IgnoredCase{"ScaledToNothing",
                    [](Node& n) {
                        // At zero scale the rectangle has no area left to hit.
                        n.setLocalScale({0.f, 0.f, 1.f});
                    }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(RaycastTest, ATargetWithoutHandlerStillBlocksWhatIsBelow) {
    int clicks = 0;
    button(canvas, "Lower", {0, 0}, {300, 300}, &clicks);
    // The box has an Image, which makes it a raycast target, but no Button to react.
    Node* cover = box(canvas, "Mask", {0, 0}, {750, 1334}); // a modal dim over everything
    driver.tap(screenOfWorld({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(EventSystem::raycast(driver.world(), screenOfWorld({0, 0})), cover);
    // This takes no point: it answers for the pointer as the tap above left it.
    EXPECT_TRUE(EventSystem::isPointerOverUI());
}

TEST_F(RaycastTest, RectMaskClipsRaycastsToItsRectangle) {
    int under = 0, clipped = 0;
    // Covers y 50..350, so it also lies beneath the part of the item that sticks out of the
    // viewport.
    button(canvas, "Under", {0, 200}, {300, 300}, &under);
    Node* view = canvas->createChild("Viewport");
    view->setSizeDelta({400, 200});
    view->addComponent<RectMask2D>();
    // Half inside the viewport (y 0..100), half outside (y 100..200).
    button(view, "Item", {0, 100}, {100, 200}, &clipped);

    driver.tap(screenOfWorld({0, 50}));
    EXPECT_EQ(clipped, 1);
    driver.tap(screenOfWorld({0, 150}));
    EXPECT_EQ(clipped, 1) << "the part outside the mask takes no press";
    EXPECT_EQ(under, 1) << "it falls through to what is drawn below";

    // With the mask off, the same point belongs to the item again.
    view->getComponent<RectMask2D>()->setEnabled(false);
    driver.tap(screenOfWorld({0, 150}));
    EXPECT_EQ(clipped, 2);
}

TEST_F(RaycastTest, HitTestFollowsScaleAndRotation) {
    int clicks = 0;
    Button* b = button(canvas, "Spun", {0, 0}, {200, 40}, &clicks);
    b->node()->setLocalEulerAngles({0, 0, 90}); // now 40 wide and 200 tall
    // Inside only because of the rotation: unrotated, the button ends at y 20. The next tap, at x
    // 90, is the reverse and would hit only without it.
    driver.tap(screenOfWorld({0, 90}));
    EXPECT_EQ(clicks, 1);
    driver.tap(screenOfWorld({90, 0}));
    EXPECT_EQ(clicks, 1);
    b->node()->setLocalEulerAngles({0, 0, 0});
    b->node()->setLocalScale({0.5f, 0.5f, 1.f}); // 100 x 20
    // Within the unscaled half width of 100, but beyond the scaled one of 50; 45 is inside.
    driver.tap(screenOfWorld({70, 0}));
    EXPECT_EQ(clicks, 1);
    driver.tap(screenOfWorld({45, 0}));
    EXPECT_EQ(clicks, 2);
}

} // namespace
} // namespace engine::testing
