// Idle frames: what keeps the program awake, what a sleep lasts until, and the frame that ends one.
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/tween/Tweens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using namespace engine;

namespace {

// Checks how long the engine says it may sleep, by building a still scene in a headless driver,
// setting one thing going and reading idleSeconds(). Infinity stands for no frame due, zero for a
// frame wanted at once. The fixture first steps the scene until it is still, so what a test reads
// afterwards comes from its own change. Countdown is a timer that must ask for its frames itself,
// while delayed calls, routines and tweens make no such request here. The last test takes whole
// sleeps through sleepUntilDue() and checks what the waking frame gives to timers and to tweens.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Counts down in update(), as the game's timers do, asking for the frame its count ends in.
class Countdown : public ComponentOf<Countdown> {
public:
    static constexpr const char* kClassName = "IdleCountdown";
    float left = 0.f;
    int fired = 0;
    int pings = 0;
    std::function<void()> onFire;

    void update() override {
        // Zero or less means no count is running, so a count that has ended does not fire again
        // until left is set anew.
        if (left <= 0.f)
            return;
        left -= Time::deltaTime();
        if (left > 0.f) {
            // A request holds for one coming frame, so each update renews it with what is left;
            // without it nothing would wake a still scene for the count. A count of 0.4 s asks for
            // 0.35 s after three frames of 1/60 s.
            Engine::get().requestFrameIn(left);
            return;
        }
        ++fired;
        if (onFire)
            onFire();
    }
    void ping() { ++pings; }
    // invoke("ping") finds ping() by name through this table, which chains to the base class's
    // table.
    const MethodTable& methods() const override {
        static const MethodTable table{&Component::methods(),
                                       {MethodTable::method<Countdown>("ping", &Countdown::ping)}};
        return table;
    }
};

Routine waitSeconds(float s) {
    co_await seconds(s);
}

// It wants the very next frame after each wait, so no sleep is possible while it runs.
Routine everyFrame() {
    for (;;)
        co_await nextFrame();
}

class IdleTest : public ::testing::Test {
protected:
    IdleTest() {
        node = driver.world().createRoot("Still");
        countdown = node->addComponent<Countdown>();
        driver.step(2); // the first frames draw everything once
    }
    double idle() { return driver.engine().idleSeconds(); }

    TestDriver driver;
    Node* node = nullptr;
    Countdown* countdown = nullptr;
};

TEST_F(IdleTest, AStillSceneNeedsNoFrameUntilSomethingChanges) {
    EXPECT_EQ(idle(), kNever);
    node->setLocalPosition(Vec3(10.f, 0.f, 0.f));
    EXPECT_EQ(idle(), 0.0) << "a change is drawn in the next frame";
    driver.step();
    EXPECT_EQ(idle(), 0.0) << "and one more frame follows a frame that drew a change";
    driver.step();
    EXPECT_EQ(idle(), kNever);
}

struct Due {
    // Also used as the test's name suffix, which gtest limits to letters, digits and underscores.
    const char* what;
    std::function<void(TestDriver&, Node*, Countdown*)> set;
    double seconds; // the sleep the still scene may take after one frame
};

class IdleDueTest : public IdleTest, public ::testing::WithParamInterface<Due> {};

TEST_P(IdleDueTest, TheSleepLastsUntilWhatIsDue) {
    GetParam().set(driver, node, countdown);
    driver.step(3); // any change it made is drawn
    const double due = GetParam().seconds;
    // Infinity needs an exact comparison: the difference of two infinities is not a number and
    // fits no tolerance.
    if (std::isinf(due))
        EXPECT_EQ(idle(), kNever);
    else
        EXPECT_NEAR(idle(), due > 0.0 ? due - 3.0 / 60.0 : 0.0, 1e-4) << "three frames after it was set";
}

INSTANTIATE_TEST_SUITE_P(
    Idle, IdleDueTest,
    ::testing::Values(
        Due{"ADelayedCall", [](TestDriver&, Node*, Countdown* c) { c->invoke("ping", 1.5f); }, 1.5},
        Due{"ARoutineWaitingOnTime",
            [](TestDriver&, Node*, Countdown* c) { c->startCoroutine(waitSeconds(0.75f)); }, 0.75},
        Due{"ARoutineWaitingForFrames",
            [](TestDriver&, Node*, Countdown* c) { c->startCoroutine(everyFrame()); }, 0.0},
        Due{"ACountdownInUpdate", [](TestDriver&, Node*, Countdown* c) { c->left = 0.4f; }, 0.4},
        Due{"APlayingTween", [](TestDriver&, Node* n, Countdown*) { Tweens::localMoveX(n, 500.f, 10.f); },
            0.0},
        Due{"APausedTween",
            [](TestDriver&, Node* n, Countdown*) { Tweens::localMoveX(n, 500.f, 10.f).pause(); }, kNever},
        Due{"ThePointerHeld", [](TestDriver& d, Node*, Countdown*) { d.press(Vec2(10.f, 10.f)); }, 0.0}),
    [](const ::testing::TestParamInfo<Due>& param) { return std::string(param.param.what); });

// One frame drops the request, though just 1/60 s of its 0.3 s has passed.
TEST_F(IdleTest, AFrameRequestHoldsForTheComingFrameOnly) {
    driver.engine().requestFrameIn(0.3);
    EXPECT_NEAR(idle(), 0.3, 1e-9);
    driver.step();
    EXPECT_EQ(idle(), kNever);
}

TEST_F(IdleTest, AWakeFromAnotherThreadEndsTheSleepOnce) {
    // Joining first makes sure the wake has happened before idle() is read.
    std::thread([] { Engine::wake(); }).join();
    EXPECT_EQ(idle(), 0.0);
    driver.step();
    EXPECT_EQ(idle(), kNever);
}

TEST_F(IdleTest, TheFrameAfterASleepGivesTimersAllOfItAndTweensNone) {
    // A tween that played a frame and was paused goes on the moment the count ends: it must go
    // on from where it stopped, not from where two seconds of sleep would have taken it.
    TweenHandle move = Tweens::localMoveX(node, 120.f, 1.f).setEase(Ease::Linear);
    // 120 units in one second at a linear pace is 2 units for a frame of 1/60 s.
    driver.step(); // one frame along
    move.pause();
    const float pausedAt = node->localPosition().x;
    ASSERT_NEAR(pausedAt, 2.f, 1e-3);
    countdown->left = 2.f;
    countdown->invoke("ping", 1.f);
    countdown->onFire = [&move] { move.play(); };
    driver.step(2);

    // The delayed call is nearer than the countdown and sets the length of this sleep. The
    // countdown then has 2 - 2/60 - (1 - 2/60) = 1 s left, which is the next sleep.
    EXPECT_NEAR(driver.sleepUntilDue(), 1.f - 2.f / 60.f, 1e-4);
    EXPECT_EQ(countdown->pings, 1) << "the delayed call is due after the first sleep";
    EXPECT_EQ(countdown->fired, 0);
    EXPECT_NEAR(driver.sleepUntilDue(), 1.f, 1e-4);
    EXPECT_EQ(countdown->fired, 1) << "the countdown got the whole sleep";
    EXPECT_FLOAT_EQ(node->localPosition().x, pausedAt);
    EXPECT_EQ(driver.sleepUntilDue(), 0.0) << "the tween plays at the display's rate";
    // One ordinary frame adds 2 units to the 2 at which the tween stopped.
    EXPECT_NEAR(node->localPosition().x, 4.f, 1e-3);
    // The 116 units left take about 0.97 s, so one second reaches the end.
    driver.stepSeconds(1.f);
    EXPECT_FLOAT_EQ(node->localPosition().x, 120.f);
    driver.step(2);
    EXPECT_EQ(driver.sleepUntilDue(), kNever);
}

} // namespace
