// Buttons driven by pointer events: when a press becomes a click, the pressed look, listeners
// and scene bindings, and buttons that are switched off.
#include "UiFixture.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine::testing {
namespace {

// Simulated pointer events are fed to buttons on a canvas, and clicks, the pressed look and the
// calls made by a click are checked. A press, move or release is queued through the driver and
// takes effect when the driver steps, so most checks follow a step. A click needs a press and a
// release on the same button, which must still be able to react at the release. It then runs the
// listeners in the order they were added, followed by the bindings in onClick. Later tests change
// that state in mid press or destroy the button from inside its own click.
class ButtonTest : public UiFixture {};

TEST_F(ButtonTest, ClicksOnReleaseOverTheSameButton) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    driver.press(screenOf(b->node()));
    driver.step();
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    EXPECT_TRUE(b->isPressed());
    driver.move(screenOf(b->node(), {60, 30}));
    driver.step();
    driver.release(screenOf(b->node(), {60, 30}));
    driver.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());
    // Idle frames after the release must not repeat the click.
    driver.step(5);
    EXPECT_EQ(clicks, 1);
}

// Both events wait in the same frame and must be handled in order. Looking at the pointer's state
// just once per frame would find it up and miss the click.
TEST_F(ButtonTest, PressAndReleaseInOneFrameClicksOnce) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    driver.press(screenOf(b->node()));
    driver.release(screenOf(b->node()));
    driver.step(3);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NoClickWhenReleasedElsewhere) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    int otherClicks = 0;
    Button* other = button(canvas, "Other", {0, 300}, {200, 100}, &otherClicks);

    driver.drag(screenOf(b->node()), screenOf(b->node(), {0, 150}), 4); // onto empty canvas
    EXPECT_EQ(clicks, 0);
    driver.drag(screenOf(b->node()), screenOf(other->node()), 4); // onto another button
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(otherClicks, 0) << "a release alone is no click of the button under it";
    // The press decides which button may be clicked, so sliding onto a button from outside and
    // releasing there does nothing.
    driver.drag(screenOf(b->node(), {0, 150}), screenOf(b->node()), 4); // pressed elsewhere first
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, MovingOffAndBackOnStillClicksAndTheLookFollows) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    auto* image = b->node()->getComponent<Image>();
    image->setColor({1.f, 0.5f, 0.2f, 0.8f});

    driver.press(screenOf(b->node()));
    driver.step();
    EXPECT_FLOAT_EQ(b->node()->localScale().x, Button::kPressedScale);
    // Only the direction of the change is checked, so the amount of darkening can be tuned without
    // touching this test.
    Color pressed = image->color();
    EXPECT_LT(pressed.r, 1.f);
    EXPECT_LT(pressed.g, 0.5f);
    EXPECT_FLOAT_EQ(pressed.a, 0.8f) << "pressing darkens, it does not fade";

    // Leaving the button takes the look away but does not end the press, which is why coming back
    // restores the look and the release still clicks. The exact comparison means the original
    // colour has to be remembered, not worked out from the darkened one.
    driver.move(screenOf(b->node(), {0, 200}));
    driver.step();
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.f);
    EXPECT_EQ(image->color(), (Color{1.f, 0.5f, 0.2f, 0.8f}));

    driver.move(screenOf(b->node(), {10, 10}));
    driver.step();
    EXPECT_FLOAT_EQ(b->node()->localScale().x, Button::kPressedScale);

    driver.release(screenOf(b->node(), {10, 10}));
    driver.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.f);
    EXPECT_EQ(image->color(), (Color{1.f, 0.5f, 0.2f, 0.8f}));
}

// The release may put the old colour back only while the image still shows the pressed one.
// Restoring it regardless would overwrite what other code has set in the meantime.
TEST_F(ButtonTest, AColourSetWhileHeldSurvivesTheRelease) {
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, nullptr);
    auto* image = b->node()->getComponent<Image>();
    driver.press(screenOf(b->node()));
    driver.step();
    image->setColor({0.f, 1.f, 0.f, 1.f}); // say, a fade that started meanwhile
    driver.release(screenOf(b->node()));
    driver.step();
    EXPECT_EQ(image->color(), (Color{0.f, 1.f, 0.f, 1.f}));
}

// Records the calls that click bindings make by method name.
struct Receiver : ComponentOf<Receiver> {
    static constexpr const char* kClassName = "Receiver";
    // Must be set before the first click, as hit uses it without a check.
    std::vector<std::string>* log = nullptr;
    void hit(const std::string& a) { log->push_back("binding " + a); }
    const MethodTable& methods() const override {
        // The table is built on the first call and shared by all receivers. It links to the table
        // of the base class, so methods of Component stay reachable through it.
        static const MethodTable table{&Component::methods(),
                                       {MethodTable::method<Receiver>("hit", &Receiver::hit)}};
        return table;
    }
};

TEST_F(ButtonTest, ListenersRunInOrderThenSceneBindings) {
    std::vector<std::string> log;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, nullptr);
    Node* target = canvas->createChild("Controller");
    target->addComponent<Receiver>()->log = &log;
    b->addListener([&] { log.push_back("first"); });
    b->addListener([&] { log.push_back("second"); });
    // An empty component name still finds the method on the target; the next binding names the
    // component. The last string is handed to the method as its argument.
    b->onClick.push_back({target, "", "hit", "12"});
    b->onClick.push_back({target, "Receiver", "hit", "named"});

    driver.tap(screenOf(b->node()));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "binding 12", "binding named"}));

    // Listeners and bindings are separate lists, so both are emptied before the second tap, which
    // must then leave the log at four entries.
    b->removeAllListeners();
    b->onClick.clear();
    driver.tap(screenOf(b->node()));
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ButtonTest, ABindingToAMissingMethodLogsAndTheRestStillRun) {
    Log::Capture capture;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, nullptr);
    Node* target = canvas->createChild("Controller");
    int clicks = 0;
    // One binding has a target without such a method, the other has no target at all. Finding both
    // names in the log shows that the first failure does not stop the loop over the bindings.
    b->onClick.push_back({target, "", "noSuchMethod", ""});
    b->onClick.push_back({nullptr, "", "orphan", ""});
    b->addListener([&] { ++clicks; });
    driver.tap(screenOf(b->node()));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(capture.contains("noSuchMethod"));
    EXPECT_TRUE(capture.contains("orphan"));
}

TEST_F(ButtonTest, AClickHandlerMayDestroyItsOwnView) {
    Node* view = box(canvas, "Dialog", {0, 0}, {400, 400});
    int clicks = 0;
    Button* close = button(view, "Close", {0, 0}, {200, 100}, &clicks);
    int after = 0;
    close->addListener([view] { view->destroy(); });
    close->addListener([&] { ++after; }); // deferred: the view is still there for this one
    // A weak reference can be asked after the node is deleted, when the plain pointers view and
    // close must not be used any more.
    Weak<Node> alive(view);
    driver.tap(screenOf(close->node()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(alive) << "the view is gone at the end of the frame";
    // The tap goes to the spot where the button used to be, given as a fixed point because its
    // node no longer exists.
    driver.tap(screenOfWorld({0, 0}));
    EXPECT_EQ(clicks, 1);
}

// Here the button and its list of listeners are deleted while the click is still going through
// them. After each listener the button has to be checked before anything of it is used again.
TEST_F(ButtonTest, AClickHandlerThatDestroysItsViewAtOnceEndsTheClick) {
    Node* view = box(canvas, "Dialog", {0, 0}, {400, 400});
    Button* close = button(view, "Close", {0, 0}, {200, 100}, nullptr);
    int after = 0;
    close->addListener([view] { view->destroyNow(); });
    close->addListener([&] { ++after; });
    driver.tap(screenOf(close->node()));
    EXPECT_EQ(after, 0) << "listeners of a button that is gone do not run";
    EXPECT_EQ(driver.world().find("Canvas/Dialog"), nullptr);
    // More frames make sure that nothing left over from the tap still refers to the deleted
    // button.
    driver.step(2);
}

// A plain function pointer is enough because the cases capture nothing. They get the canvas as
// well, since one of them acts on a parent of the button and not on the button.
struct OffCase {
    const char* name;
    void (*switchOff)(Button& b, Node& canvas);
};

class ButtonOffTest : public UiFixture, public ::testing::WithParamInterface<OffCase> {};

TEST_P(ButtonOffTest, NoClickAndNoPressedLook) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    GetParam().switchOff(*b, *canvas);
    // Read after switching off, so that a change of colour caused by the switch itself would not
    // be mistaken for the pressed look.
    Color before = b->node()->getComponent<Image>()->color();
    driver.press(screenOf(b->node()));
    driver.step();
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.f);
    EXPECT_EQ(b->node()->getComponent<Image>()->color(), before);
    driver.release(screenOf(b->node()));
    driver.step();
    EXPECT_EQ(clicks, 0);
}

// The last case puts the group on the canvas, so the flag has to reach the button from above. The
// names become part of the test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonOffTest,
    ::testing::Values(OffCase{"NotInteractable", [](Button& b, Node&) { b.setInteractable(false); }},
                      OffCase{"ComponentDisabled", [](Button& b, Node&) { b.setEnabled(false); }},
                      OffCase{"GroupNotInteractable",
                              [](Button&, Node& c) { c.addComponent<CanvasGroup>()->interactable = false; }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ButtonTest, SwitchedOffWhileHeldDoesNotClick) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    driver.press(screenOf(b->node()));
    driver.step();
    // No step follows before the check, so the look has to be removed by this call itself and not
    // by the next update.
    b->setInteractable(false);
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.f) << "the pressed look goes with the interactable flag";
    driver.release(screenOf(b->node()));
    driver.step();
    EXPECT_EQ(clicks, 0);

    b->setInteractable(true);
    driver.press(screenOf(b->node()));
    driver.step();
    // Deactivating the node in mid press must drop the press and the look with it; otherwise the
    // button would come back still shrunk when it is activated again.
    b->node()->setActive(false);
    driver.release(screenOf(b->node()));
    driver.step();
    EXPECT_EQ(clicks, 0);
    b->node()->setActive(true);
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.f);
}

// Bindings are plain data and are copied with the button. Listeners are functions that may refer
// to objects of the original, so the copy starts without them.
TEST_F(ButtonTest, ACopyKeepsBindingsButNotListeners) {
    int clicks = 0;
    Button* b = button(canvas, "Play", {0, 0}, {200, 100}, &clicks);
    b->onClick.push_back({canvas, "", "x", ""});
    Node* copy = Node::instantiate(*b->node(), canvas);
    auto* cb = copy->getComponent<Button>();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->listenerCount(), 0u);
    EXPECT_EQ(cb->onClick.size(), 1u);
}

} // namespace
} // namespace engine::testing
