// Component lifecycle, calls by name, delayed calls and routines.
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Steps a headless world frame by frame and compares the exact order in which component callbacks,
// delayed calls and routines run. Recorder adds a tagged entry to this shared list from each
// lifecycle callback, and the fixture empties the list before each test, as a global outlives
// them. Tests hang their own behaviour on the recorder's update hook or start routines owned by
// it. The routines write to the test's locals by reference, so each one must finish or be dropped
// before those locals go.
std::vector<std::string> gEvents;

class Recorder : public ComponentOf<Recorder> {
public:
    static constexpr const char* kClassName = "Recorder";
    // Prefix of the recorded entries, which tells recorders apart. Cloning carries it over: the
    // copy of a template tagged "t" reports "t.awake".
    std::string tag = "r";
    // Gets the recorder itself, so a hook can reach its own node without capturing anything.
    std::function<void(Recorder&)> onUpdate;
    int calls = 0;
    std::string lastArg;

    void awake() override { gEvents.push_back(tag + ".awake"); }
    void onEnable() override { gEvents.push_back(tag + ".enable"); }
    void start() override { gEvents.push_back(tag + ".start"); }
    void update() override {
        // Recorded before the hook runs, so the entry is there even when the hook destroys a node.
        gEvents.push_back(tag + ".update");
        if (onUpdate)
            onUpdate(*this);
    }
    void onDisable() override { gEvents.push_back(tag + ".disable"); }
    void onDestroy() override { gEvents.push_back(tag + ".destroy"); }

    void ping() { ++calls; }
    void say(const std::string& text) { lastArg = text; }
    // Lets call() and invoke() find these methods by name; the chain to the base table keeps the
    // names declared there.
    const MethodTable& methods() const override {
        static const MethodTable table{&Component::methods(),
                                       {MethodTable::method<Recorder>("ping", &Recorder::ping),
                                        MethodTable::method<Recorder>("say", &Recorder::say)}};
        return table;
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gEvents.clear(); }
    TestDriver d;
};

TEST_F(LifecycleTest, RunsAwakeEnableStartUpdateInOrder) {
    Node* n = d.world().createRoot("n");
    auto* r = n->addComponent<Recorder>();
    // Awake and enable run inside addComponent() because the node is active and in the world;
    // start waits for the first frame.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.awake", "r.enable"}));
    d.step();
    d.step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.update", "r.update"}));
    gEvents.clear();
    n->setActive(false);
    d.step();
    n->setActive(true);
    d.step();
    // Start does not run a second time after reactivation, and the frame stepped while inactive
    // adds no update.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.disable", "r.enable", "r.update"}));
    gEvents.clear();
    r->setEnabled(false);
    d.step();
    n->destroyNow();
    // The component was already disabled, so destroying it does not report a second disable.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"r.disable", "r.destroy"}));
}

TEST_F(LifecycleTest, InactiveNodesWaitForActivationAndTemplatesNeverWake) {
    auto tpl = std::make_unique<Node>("tpl");
    tpl->addComponent<Recorder>()->tag = "t";
    EXPECT_TRUE(gEvents.empty()) << "a node outside the world runs nothing";

    Node* parent = d.world().createRoot("p");
    parent->setActive(false);
    // The copy is active itself but its parent is not, so nothing wakes until the parent is
    // switched on.
    Node* copy = Node::instantiate(*tpl, parent);
    EXPECT_TRUE(gEvents.empty());
    parent->setActive(true);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"t.awake", "t.enable"}));
    EXPECT_NE(copy->getComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, DestroyFromInsideAHandlerIsDeferredToTheEndOfTheUpdatePhase) {
    Node* a = d.world().createRoot("a");
    Node* b = d.world().createRoot("b");
    auto* ra = a->addComponent<Recorder>();
    ra->tag = "a";
    b->addComponent<Recorder>()->tag = "b";
    d.step();
    gEvents.clear();
    Weak<Node> wa(a);
    ra->onUpdate = [](Recorder& self) {
        self.node()->destroy();
        self.node()->destroy(); // twice is harmless
    };
    d.step();
    EXPECT_FALSE(wa);
    // Two destroy() calls give one disable and one destroy, and both come after b has had its
    // update.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.update", "b.update", "a.disable", "a.destroy"}));
}

TEST_F(LifecycleTest, DestroyingAnotherNodeMidUpdateSkipsItsUpdate) {
    Node* a = d.world().createRoot("a");
    Node* b = d.world().createRoot("b");
    a->addComponent<Recorder>()->tag = "a";
    b->addComponent<Recorder>()->tag = "b";
    d.step();
    gEvents.clear();
    // The hook must run just once, as b is gone after it; that is why a single frame follows.
    a->getComponent<Recorder>()->onUpdate = [b](Recorder&) { b->destroyNow(); };
    d.step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.update", "b.disable", "b.destroy"}));
}

TEST_F(LifecycleTest, CallsMethodsByNameAndLogsUnknownOnes) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    EXPECT_TRUE(r->call("ping"));
    EXPECT_TRUE(r->call("say", "hello"));
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(r->lastArg, "hello");
    Log::Capture log;
    // An unknown name returns false and puts the name in the log instead of stopping the program.
    EXPECT_FALSE(r->call("missing"));
    EXPECT_TRUE(log.contains("missing"));
}

TEST_F(LifecycleTest, DelayedCallsRunWhenDueAndCancelWithTheirOwner) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    d.step();
    r->invoke("ping", 0.1f);
    r->invoke("ping", 0.5f);
    d.stepSeconds(0.1f);
    EXPECT_EQ(r->calls, 1);
    // The two calls are queued separately although they share a name: the one due at 0.1 s has run
    // and the one due at 0.5 s still waits.
    EXPECT_TRUE(r->isInvoking("ping"));
    r->cancelInvoke();
    d.stepSeconds(1.f);
    EXPECT_EQ(r->calls, 1);

    r->invoke("ping", 0.2f);
    Weak<Component> wr(r);
    r->node()->destroy();
    // The owner is gone well before the 0.2 s are up, and the time runs past the due point with
    // the call still pending at its destruction.
    d.stepSeconds(1.f);
    EXPECT_FALSE(wr);
}

TEST_F(LifecycleTest, ACallWithNoDelayMadeDuringUpdateRunsInThatFramesCallPhaseOnce) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    d.step();
    r->onUpdate = [](Recorder& self) {
        // One frame stepped so far makes the next one frame 2. Without this condition each update
        // would queue another call and the count would go on rising.
        if (Time::frameCount() == 2)
            self.invoke("ping", 0.f);
    };
    d.step(); // frame 2: the call is made in update and is due in this frame's call phase
    EXPECT_EQ(r->calls, 1) << "a call made during update with no delay runs in the same frame's call phase";
    d.step();
    EXPECT_EQ(r->calls, 1);
}

// --- routines ---

struct Trace {
    std::vector<std::string> steps;
};

// Runs up to its first wait inside startCoroutine(), hence "begin@1", and notes the frame number
// at each point where it resumes.
Routine waits(Trace& t) {
    t.steps.push_back("begin@" + std::to_string(Time::frameCount()));
    co_await nextFrame();
    t.steps.push_back("next@" + std::to_string(Time::frameCount()));
    co_await endOfFrame();
    t.steps.push_back("eof@" + std::to_string(Time::frameCount()));
    // Asked for at the end of a frame, this wait lasts until the end of the next one, not the same
    // one again.
    co_await endOfFrame();
    t.steps.push_back("eof@" + std::to_string(Time::frameCount()));
    co_await seconds(0.25f);
    t.steps.push_back("secs@" + std::to_string(Time::frameCount()));
}

TEST_F(LifecycleTest, RoutinesResumeAtTheirWaits) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    d.setFrameTime(0.05f);
    d.step(); // frame 1
    Trace t;
    r->startCoroutine(waits(t)); // between frames 1 and 2
    EXPECT_EQ(t.steps, (std::vector<std::string>{"begin@1"}));
    // Six steps reach frame 7 at time 0.35, one frame short of the end of the timed wait.
    d.step(6);
    // next frame is 2; the end of frame 2; the end of frame 3; 0.25 s after frame 3's end-of-frame
    // point (time 0.15) is time 0.40, reached at frame 8.
    EXPECT_EQ(t.steps, (std::vector<std::string>{"begin@1", "next@2", "eof@2", "eof@3"}));
    d.step(2);
    EXPECT_EQ(t.steps.back(), "secs@8");
    // A routine that has run to its end leaves the scheduler by itself.
    EXPECT_EQ(d.engine().scheduler().routineCount(), 0u);
}

// Counts once when started and once for each frame it is resumed in.
Routine forever(int& count) {
    for (;;) {
        ++count;
        co_await nextFrame();
    }
}

TEST_F(LifecycleTest, ARoutineDiesWithItsOwnerAndWithItsNodesDeactivation) {
    Node* n = d.world().createRoot("n");
    auto* r = n->addComponent<Recorder>();
    int count = 0;
    r->startCoroutine(forever(count));
    d.step(3);
    // One from the start and three from the frames.
    EXPECT_EQ(count, 4);
    n->setActive(false);
    d.step(3);
    EXPECT_EQ(count, 4);
    n->setActive(true);
    // Activation does not bring the old routine back, so a new one is needed. It adds one at the
    // start, one in the next frame and one in the frame that destroys the node: 4 + 3 = 7.
    r->startCoroutine(forever(count));
    d.step();
    n->destroy(); // deferred: the routine still runs in this frame's routine phase
    d.step(3);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(d.engine().scheduler().routineCount(), 0u);
}

// The owner pointer must not be used after destroyNow(). The code runs on to its next wait and is
// dropped there, so the flag stays true.
Routine destroysItsOwner(Component* owner, bool& after) {
    co_await nextFrame();
    owner->node()->destroyNow(); // the routine's own frame must survive this
    after = true;
    co_await nextFrame();
    after = false; // never reached
}

TEST_F(LifecycleTest, ARoutineMayDestroyItsOwnNodeImmediately) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    bool after = false;
    r->startCoroutine(destroysItsOwner(r, after));
    d.step(3);
    EXPECT_TRUE(after);
    EXPECT_EQ(d.engine().scheduler().routineCount(), 0u);
}

Routine waitsFor(bool& flag, bool& resumed) {
    // The condition lives in the routine's own frame, so it lasts through the wait, and it reads
    // the caller's flag by reference each time it is tested.
    auto raised = [&flag] { return flag; };
    co_await until(raised);
    resumed = true;
}

TEST_F(LifecycleTest, ARoutineWaitsForAnExternalCompletion) {
    auto* r = d.world().createRoot("n")->addComponent<Recorder>();
    bool flag = false, resumed = false;
    r->startCoroutine(waitsFor(flag, resumed));
    d.step(5);
    EXPECT_FALSE(resumed);
    flag = true;
    d.step();
    EXPECT_TRUE(resumed);
}

} // namespace
