// Nativebridge: the single instance, the interstitial throttle on engine time, the reward slots
// and the inbound messages as the host delivers them.
#include "BridgeFixture.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"

#include <thread>

namespace {

// Drives the bridge the way the host does: messages are posted with hostSays, a driver step
// delivers them, and the tests then look at the bridge's fields, the recorded host calls and the
// log. SetUp fetches the instance and calls Init, so tests on this fixture start bound; tests on
// BridgeFixture itself do the fetching, and Init where they need it, in order to see the state
// before binding. The state under test is the throttle mark, the callback slots and the device
// strings. Time is engine time set through frameAt, so the 30-second waits cost no real time.
class NativebridgeTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        bridge = Nativebridge::Instance();
        bridge->Init();
    }
    // Counts what reached the host. A request refused by the throttle adds nothing here, so the
    // difference before and after a request tells whether it passed.
    size_t interstitials() const { return host->callsOf("showInterstitialAd").size(); }

    // Not owned: the component belongs to a node in the engine's world. Resetting the driver
    // leaves this pointer stale, so a test that does so must fetch the instance again.
    Nativebridge* bridge = nullptr;
};

TEST_F(BridgeFixture, InstanceIsOnePersistentRootNamedNativebridge) {
    Nativebridge* first = Nativebridge::Instance();
    EXPECT_EQ(Nativebridge::Instance(), first);
    engine::Node* node = engine().world().findRoot("Nativebridge");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getComponent<Nativebridge>(), first);

    // The root has to outlive a scene change. Both the node and the component are compared with
    // the ones from before, so a bridge quietly rebuilt under the same name would not pass.
    engine().world().unloadScene();
    driver->step();
    EXPECT_EQ(engine().world().findRoot("Nativebridge"), node);
    EXPECT_EQ(Nativebridge::Instance(), first);
}

TEST_F(BridgeFixture, InstanceIsMadeAgainForANewEngine) {
    Nativebridge::Instance()->Init();
    driver.reset();
    driver = std::make_unique<engine::TestDriver>();
    driver->engine().service<engine::HostService>();
    Nativebridge* fresh = Nativebridge::Instance();
    // Freshness is judged by the missing binding, not by comparing addresses, because the new
    // component may be allocated where the old one was. The first bridge had been bound, so an
    // unbound one cannot be it.
    EXPECT_FALSE(fresh->isBound());
    EXPECT_EQ(engine().world().findRoot("Nativebridge")->getComponent<Nativebridge>(), fresh);
}

struct ThrottleStep {
    double time;
    enum { Request, Closed, Rewarded } what;
    bool shown = false; // for a request: whether the host was asked
};

struct ThrottleCase {
    const char* name;
    std::vector<ThrottleStep> steps;
};

TEST_F(NativebridgeTest, InterstitialThrottleFollowsTheLatestMark) {
    // A request passes once 30 seconds have gone by since the mark, with the limit itself
    // included: after a mark at 100, 129.99 is refused and 130.0 passes. A refused request leaves
    // the mark alone, or the refusal at 129.99 would block 130.0 too. In the close case the mark
    // moves from 100 to 115, so 130 is just 15 seconds later and is refused, while 145 passes.
    const std::vector<ThrottleCase> cases = {
        {"first request at start passes", {{0.0, ThrottleStep::Request, true}}},
        {"a pass marks the time",
         {{100.0, ThrottleStep::Request, true},
          {110.0, ThrottleStep::Request, false},
          {129.99, ThrottleStep::Request, false},
          {130.0, ThrottleStep::Request, true}}},
        {"the host's close moves the mark",
         {{100.0, ThrottleStep::Request, true},
          {115.0, ThrottleStep::Closed},
          {130.0, ThrottleStep::Request, false},
          {144.99, ThrottleStep::Request, false},
          {145.0, ThrottleStep::Request, true}}},
        {"a watched video holds interstitials back",
         {{200.0, ThrottleStep::Rewarded},
          {229.99, ThrottleStep::Request, false},
          {230.0, ThrottleStep::Request, true}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark lives in the bridge, so each case needs a new engine; otherwise a mark left at
        // 145 would still be there when the next case begins. The old driver is released first so
        // that two engines never exist at once.
        driver.reset();
        driver = std::make_unique<engine::TestDriver>();
        driver->engine().service<engine::HostService>();
        bridge = Nativebridge::Instance();
        bridge->Init();
        host->calls.clear();
        for (auto& s : c.steps) {
            SCOPED_TRACE(s.time);
            switch (s.what) {
            case ThrottleStep::Request: {
                frameAt(s.time);
                // Earlier steps of the same case have already left calls behind, so the count is
                // taken just before the request and the difference is compared.
                size_t before = interstitials();
                bridge->ShowInterstitialAd();
                EXPECT_EQ(interstitials() - before, s.shown ? 1u : 0u);
                break;
            }
            case ThrottleStep::Closed:
                // The message is posted first and delivered by the frame that follows, so the mark
                // takes that frame's time and not the time of the posting.
                hostSays("InterstitialAd_Closed");
                frameAt(s.time);
                EXPECT_FLOAT_EQ(bridge->timer_InterstitialAd, static_cast<float>(s.time));
                break;
            case ThrottleStep::Rewarded:
                hostSays("Callback_RewardAd");
                frameAt(s.time);
                EXPECT_FLOAT_EQ(bridge->timer_InterstitialAd, static_cast<float>(s.time));
                break;
            }
        }
    }
}

// Both answers are waiting when the single step runs. The first one empties the slot, so the
// second finds nothing to run and the player is paid once.
TEST_F(NativebridgeTest, RewardAnswerTwiceRunsTheCallbackOnce) {
    int paid = 0;
    bridge->rewardCallback = [&] { ++paid; };
    hostSays("Callback_RewardAd");
    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(static_cast<bool>(bridge->rewardCallback));
}

// The three slots are independent: an answer runs and clears its own slot and leaves the others.
// After the error the reward slot is still filled, which is why a later reward answer still pays.
TEST_F(NativebridgeTest, ErrorLeavesTheRewardForALaterRewardAnswer) {
    std::vector<std::string> ran;
    bridge->rewardCallback = [&] { ran.push_back("reward"); };
    bridge->rewardFile = [&] { ran.push_back("fail"); };
    bridge->rewardError = [&] { ran.push_back("error"); };
    hostSays("Callback_Error");
    driver->step();
    EXPECT_EQ(ran, std::vector<std::string>{"error"});
    EXPECT_TRUE(static_cast<bool>(bridge->rewardFile)) << "the error answer leaves the failure slot alone";
    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_EQ(ran, (std::vector<std::string>{"error", "reward"}));
    EXPECT_TRUE(static_cast<bool>(bridge->rewardFile)) << "the reward answer leaves the failure slot alone";
}

TEST_F(NativebridgeTest, AnswersWithoutStoredCallbacksOnlyMarkTheThrottle) {
    frameAt(50.0);
    bridge->Callback_File();
    bridge->Callback_Error();
    // The mark starts at -30, which is what lets a request at time 0 pass: 0 minus -30 is exactly
    // the 30 seconds needed. The first two answers leave it there, and the reward answer moves it
    // to the current time, 50.
    EXPECT_FLOAT_EQ(bridge->timer_InterstitialAd, -30.f);
    bridge->Callback_RewardAd();
    EXPECT_FLOAT_EQ(bridge->timer_InterstitialAd, 50.f);
    EXPECT_TRUE(host->calls.empty());
}

// A reward callback that asks for the next video (a "watch again" offer) stores new callbacks
// while it runs; emptying the slot afterwards would lose them.
TEST_F(NativebridgeTest, CallbackThatRequestsTheNextVideoKeepsItsNewCallbacks) {
    std::vector<std::string> ran;
    bridge->rewardCallback = [&] {
        ran.push_back("first");
        // This assignment replaces the slot whose callback is running at that moment, so the
        // bridge must not depend on the slot still holding the old callback once the call has
        // begun.
        bridge->rewardCallback = [&] { ran.push_back("second"); };
        bridge->ShowRewardedVideoAd();
    };
    hostSays("Callback_RewardAd");
    driver->step();
    ASSERT_TRUE(static_cast<bool>(bridge->rewardCallback));
    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    // The first callback asks for a video and the second one just records its run, so two answers
    // give one request.
    EXPECT_EQ(host->callsOf("showRewardedVideoAd").size(), 1u);
}

TEST_F(NativebridgeTest, ReportAnalyticsMakesTheTwoHostCallsInOrder) {
    bridge->reportAnalytics("video", "Easy_luckyBox-start", "1");
    ASSERT_EQ(methodsCalled(), (std::vector<std::string>{"postMessage", "TJ_Event"}));
    // The page location and the type go into the JSON text of the first call. The second call
    // joins the same two with a hyphen, giving Easy_luckyBox-start-1, and passes the number 1
    // beside it.
    EXPECT_EQ(
        host->calls[0].args,
        (std::vector<engine::HostArg>{std::string("video"),
                                      std::string(R"({"page_location":"Easy_luckyBox-start","type":"1"})")}));
    EXPECT_EQ(host->calls[1].args, (std::vector<engine::HostArg>{std::string("Easy_luckyBox-start-1"), 1}));
}

TEST_F(NativebridgeTest, OutboundCallsWithoutGuardsUseTheirMethodNames) {
    bridge->ShowRectAd(true);
    bridge->TJEvent("custom", 7);
    bridge->GameExit();
    ASSERT_EQ(methodsCalled(), (std::vector<std::string>{"showRectAd", "TJ_Event", "GameExit"}));
    EXPECT_EQ(host->calls[0].args, std::vector<engine::HostArg>{true});
    EXPECT_EQ(host->calls[1].args, (std::vector<engine::HostArg>{std::string("custom"), 7}));
    EXPECT_TRUE(host->calls[2].args.empty());
}

TEST_F(NativebridgeTest, InitIdfaLogsThePrefixAndStoresTheText) {
    engine::Log::Capture log;
    // An empty identifier is still an answer: the prefix is logged with nothing after it and the
    // empty text is stored.
    hostSays("initIDFA", "");
    driver->step();
    EXPECT_TRUE(log.contains("------initIDFA--------_>>"));
    EXPECT_EQ(bridge->idfa(), "");

    hostSays("initIDFA", "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    hostSays("initUA", "Mozilla/5.0 (Linux; Android 14)");
    hostSays("initDevice", "Pixel 7");
    driver->step();
    EXPECT_TRUE(log.contains("------initIDFA--------_>>6D92078A-8246-4BA4-AE5B-76104861E7DC"));
    EXPECT_EQ(bridge->idfa(), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    EXPECT_EQ(bridge->ua(), "Mozilla/5.0 (Linux; Android 14)");
    EXPECT_EQ(bridge->device(), "Pixel 7");
}

TEST_F(NativebridgeTest, EndlessDeviceTextFromTheHostIsCut) {
    engine::Log::Capture log;
    // The limit is 1024 characters, itself allowed: 100000 are cut down to 1024, while exactly
    // 1024 pass whole and log nothing, hence a single log line for the two messages.
    hostSays("initUA", std::string(100000, 'u'));
    hostSays("initDevice", std::string(1024, 'd'));
    driver->step();
    EXPECT_EQ(bridge->ua(), std::string(1024, 'u'));
    EXPECT_EQ(bridge->device(), std::string(1024, 'd')) << "a long but sane text is kept whole";
    EXPECT_EQ(log.count("cut to 1024"), 1u);
}

TEST_F(NativebridgeTest, MessagesFromAnotherThreadRunOnTheMainThreadInTheNextFrame) {
    const auto mainThread = std::this_thread::get_id();
    // A default id stands for no thread, so the comparison at the end also fails if the callback
    // never ran.
    std::thread::id ranOn;
    bridge->rewardCallback = [&] { ranOn = std::this_thread::get_id(); };
    std::thread hostThread([] {
        engine::HostInbox::post({"Nativebridge", "initDevice", "Tablet"});
        engine::HostInbox::post({"Nativebridge", "Callback_RewardAd", ""});
    });
    // Joining makes sure both posts are complete before the frame. The device string is still
    // empty after it, which shows that posting only queues and that the step does the delivery.
    hostThread.join();
    EXPECT_EQ(bridge->device(), "");
    driver->step();
    EXPECT_EQ(bridge->device(), "Tablet");
    EXPECT_EQ(ranOn, mainThread);
}

// A name without a handler must not reach a reward slot or use it up, so the stored callback is
// still there afterwards.
TEST_F(NativebridgeTest, UnknownMethodIsLoggedAndDropped) {
    engine::Log::Capture log;
    int paid = 0;
    bridge->rewardCallback = [&] { ++paid; };
    hostSays("Callback_Bogus", "x");
    hostSays("ShowFullAd");
    hostSays("postKSApi");
    driver->step();
    EXPECT_TRUE(log.contains("Callback_Bogus"));
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(static_cast<bool>(bridge->rewardCallback));
}

TEST_F(BridgeFixture, BeforeTheBridgeIsBoundAnswersAreDroppedAndDeviceStringsKept) {
    Nativebridge* bridge = Nativebridge::Instance();
    int paid = 0;
    bridge->rewardCallback = [&] { ++paid; };
    engine::Log::Capture log;
    hostSays("Callback_RewardAd"); // nothing was asked yet: not an answer to anything
    hostSays("initIDFA", "idfa-1");
    hostSays("initUA", "Agent/1.0");
    hostSays("initDevice", "Pixel 7");
    driver->step();
    EXPECT_EQ(paid, 0);
    // One dropped line for four messages: the reward answer is discarded, while the three device
    // strings are held back.
    EXPECT_EQ(log.count("before Init, dropped"), 1u);
    EXPECT_EQ(bridge->device(), "") << "held until the bridge is bound";

    bridge->Init();
    // Init hands over the held strings at once, with no frame in between. The step further down
    // shows that the dropped reward answer was not held along with them.
    EXPECT_EQ(bridge->idfa(), "idfa-1");
    EXPECT_EQ(bridge->ua(), "Agent/1.0");
    EXPECT_EQ(bridge->device(), "Pixel 7");
    EXPECT_TRUE(log.contains("------initIDFA--------_>>idfa-1"));
    driver->step();
    EXPECT_EQ(paid, 0);
    // Kept once: binding again does not replay them.
    hostSays("initDevice", "Pixel 8");
    driver->step();
    bridge->Init();
    // A second replay would have put Pixel 7 back over the newer value.
    EXPECT_EQ(bridge->device(), "Pixel 8");
}

// Holding messages back is the work of the bridge component. With no such node in the world the
// message is logged with its target's name and is gone, so a later Init has nothing to hand over.
TEST_F(BridgeFixture, MessageBeforeTheBridgeExistsIsLost) {
    engine::Log::Capture log;
    hostSays("initDevice", "Pixel 7");
    driver->step();
    EXPECT_TRUE(log.contains("Nativebridge"));
    Nativebridge* bridge = Nativebridge::Instance();
    bridge->Init();
    driver->step();
    EXPECT_EQ(bridge->device(), "");
}

TEST_F(NativebridgeTest, HostReplacedAfterInitIsNotCalledUntilInitAgain) {
    auto replacement = std::make_unique<engine::RecordingHost>();
    // The raw pointer is taken before the move, which leaves the unique pointer empty. The
    // fixture's host pointer is then switched as well, because it still names the replaced host.
    engine::RecordingHost* second = replacement.get();
    engine::setCurrentHost(std::move(replacement));
    host = second;
    engine::Log::Capture log;
    bridge->ShowTips("hello");
    EXPECT_TRUE(second->calls.empty());
    EXPECT_TRUE(log.contains("host changed"));
    bridge->Init();
    bridge->ShowTips("hello");
    // Exactly one call: the tip refused before the second Init is not kept and sent later.
    EXPECT_EQ(second->callsOf("showTips").size(), 1u);
}

} // namespace
