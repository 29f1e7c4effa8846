// BridgeManager: what reaches the host for each facade operation, with and without advertisements.
#include "BridgeFixture.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using engine::HostArg;

// Runs with advertisements on and the bridge bound, the state in which operations reach the host.
// Tests that need the unbound bridge or NO_AD use the other fixtures.
class BridgeManagerTest : public BridgeFixture {
protected:
    void SetUp() override {
        // The base set-up comes first: it installs the recording host, creates the engine and
        // clears NO_AD, and initAds then binds the bridge inside that engine.
        BridgeFixture::SetUp();
        BridgeManager::initAds();
    }
};

TEST_F(BridgeManagerTest, ReportEventLogsTheLineThenPostsTheMessageAndTheCounter) {
    engine::Log::Capture log;
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");

    EXPECT_EQ(log.count("-------reportEvent-------->>button,home_click_PLAY,0"), 1u);
    // One event makes exactly two host calls, in this order. The message carries location and type
    // as JSON, while the counter joins them with a dash into "home_click_PLAY-0" and passes the
    // number 1.
    ASSERT_EQ(host->calls.size(), 2u);
    EXPECT_EQ(host->calls[0].method, "postMessage");
    EXPECT_EQ(host->calls[0].args,
              (std::vector<HostArg>{std::string("button"),
                                    std::string(R"({"page_location":"home_click_PLAY","type":"0"})")}));
    EXPECT_EQ(host->calls[1].method, "TJ_Event");
    EXPECT_EQ(host->calls[1].args, (std::vector<HostArg>{std::string("home_click_PLAY-0"), 1}));
}

// One row of the table test below: an operation and the single host call it must cause, compared
// by method name and by the complete argument list. The `what` text only labels a failure.
struct Forwarding {
    const char* what;
    std::function<void()> operation;
    const char* method;
    std::vector<HostArg> args;
};

TEST_F(BridgeManagerTest, AStoreThatCannotSaveTellsThePlayerOnceThroughAToast) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bridge-prefs-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in the string with a unique ending, so the buffer must be
    // writable and the folder path may be taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // A file where the store's folder should be: nothing can be created there.
    std::ofstream(folder / "notAFolder") << "x";
    engine::Prefs::open((folder / "notAFolder" / "prefs.sqlite").string());
    // Both writes fail to reach the disk, but only the first may show the toast. The store goes on
    // working in memory, so the later value, 6, is still read back below.
    engine::Prefs::instance().setInt("coins", 5);
    engine::Prefs::instance().setInt("coins", 6);
    size_t toasts = 0;
    for (auto& c : host->callsOf("showTips"))
        toasts += c.args == std::vector<HostArg>{std::string(BridgeManager::kCannotSaveToast)};
    EXPECT_EQ(toasts, 1u);
    // The loop counts toasts with the expected text; this also rules out a toast with any other
    // text.
    EXPECT_EQ(host->callsOf("showTips").size(), 1u);
    EXPECT_EQ(engine::Prefs::instance().getInt("coins"), 6);
    // The store is closed before its folder is removed, so later tests don't go on with a store
    // whose path is gone.
    engine::Prefs::close();
    std::filesystem::remove_all(folder);
}

// The store outlives the game that showed its toasts: trouble found after that game's bridge is
// gone is told through the next game's bridge, once, instead of through the one that is gone.
TEST_F(BridgeManagerTest, AStoreInTroubleAfterTheGameIsGoneTellsTheNextGame) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bridge-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "notAFolder") << "x";
    // The recording host belongs to the platform layer and not to the driver, so `host` stays
    // valid and can still be asked for calls after the engine is destroyed.
    driver.reset(); // the game ends; the store stays
    engine::Prefs::open((folder / "notAFolder" / "prefs.sqlite").string());
    engine::Prefs::instance().setInt("coins", 5);
    EXPECT_TRUE(host->callsOf("showTips").empty());

    // Repeats by hand what the fixtures' set-up does for a game: a new engine, the host service
    // that delivers messages, and then the binding of the bridge.
    driver = std::make_unique<engine::TestDriver>();
    driver->engine().service<engine::HostService>();
    BridgeManager::initAds();
    // The write made while no game was running told nobody. The first failing write under the new
    // bridge must show the toast, and the total stays at one.
    engine::Prefs::instance().setInt("coins", 6);
    EXPECT_EQ(host->callsOf("showTips").size(), 1u);
    for (auto& c : host->callsOf("showTips"))
        EXPECT_EQ(c.args, std::vector<HostArg>{std::string(BridgeManager::kCannotSaveToast)});
    engine::Prefs::close();
    std::filesystem::remove_all(folder);
}

TEST_F(BridgeManagerTest, EachOperationCallsItsHostMethodWithItsArguments) {
    // The two vibration rows differ in both arguments yet expect the same call without arguments:
    // neither the long flag nor the duration reaches the host.
    const std::vector<Forwarding> cases = {
        {"banner on", [] { BridgeManager::showBannerAd(true); }, "showBannerAd", {true}},
        {"banner off", [] { BridgeManager::showBannerAd(false); }, "showBannerAd", {false}},
        {"interstitial", [] { BridgeManager::showInterstitialAd(); }, "showInterstitialAd", {}},
        {"video", [] { BridgeManager::showRewardedVideoAd([] {}); }, "showRewardedVideoAd", {}},
        {"toast",
         [] { BridgeManager::showToast("Not enough coins"); },
         "showTips",
         {std::string("Not enough coins")}},
        {"long vibration", [] { BridgeManager::vibrate(true, 500); }, "vibrateShort", {}},
        {"no vibration time", [] { BridgeManager::vibrate(false, 0); }, "vibrateShort", {}},
        {"rating", [] { BridgeManager::ShowRateApp(); }, "ShowRateApp", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so a size of one means that this operation made exactly one call.
        host->calls.clear();
        c.operation();
        ASSERT_EQ(host->calls.size(), 1u);
        EXPECT_EQ(host->calls[0].method, c.method);
        EXPECT_EQ(host->calls[0].args, c.args);
    }
}

TEST_F(BridgeManagerTest, RecordingOperationsAndAShareWithoutAPictureNeverReachTheHostOrCallBack) {
    int called = 0;
    BridgeManager::startRecord();
    BridgeManager::stopRecord();
    // Without a picture the share is dropped and its callbacks are not kept. The answers posted
    // below, success included, therefore find nothing to run.
    BridgeManager::shareRecord([&] { ++called; }, [&] { ++called; });
    hostSays("Callback_ShareSuccess");
    hostSays("Callback_RewardAd");
    hostSays("Callback_File");
    hostSays("Callback_Error");
    driver->step(3);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(BridgeManagerTest, AShareHandsThePictureOverAndItsFirstAnswerRunsOnceOnALaterFrame) {
    // The set-up has already called this once. Binding again must leave the bridge working, with
    // one host call for each share.
    BridgeManager::initAds();
    auto picture = std::make_shared<engine::Texture>();
    picture->width = 2;
    picture->height = 2;
    struct Case {
        const char* answer;
        int done, failed;
    };
    // Each case names the answer that arrives first and how often each callback must have run by
    // the end.
    for (const Case& c : {Case{"Callback_ShareSuccess", 1, 0}, Case{"Callback_ShareFail", 0, 1}}) {
        SCOPED_TRACE(c.answer);
        host->calls.clear();
        // The callbacks hold references to these two counters, which live for one pass of the
        // loop, so the answers are delivered by the step below before the pass ends.
        int done = 0, failed = 0;
        BridgeManager::shareRecord([&] { ++done; }, [&] { ++failed; }, picture);
        ASSERT_EQ(host->calls.size(), 1u);
        EXPECT_EQ(host->calls[0].method, "shareImage");
        EXPECT_EQ(host->calls[0].args, (std::vector<HostArg>{engine::HostPicture(picture)}));
        EXPECT_EQ(done + failed, 0);
        hostSays(c.answer);
        // A second answer, of either kind, finds nothing to run.
        hostSays("Callback_ShareSuccess");
        hostSays("Callback_ShareFail");
        // All three answers arrive in this one frame. In the failure case they are fail, success,
        // fail: the first uses up the request, so the counts stay at 0 done and 1 failed.
        driver->step();
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST_F(BridgeManagerTest, RewardIsPaidOnTheFrameTheHostAnswersNeverOnReturn) {
    int paid = 0;
    BridgeManager::showRewardedVideoAd([&] { ++paid; });
    EXPECT_EQ(paid, 0);
    driver->step(2);
    EXPECT_EQ(paid, 0);

    // Posting only puts the answer in the inbox, so the count is still 0 on the next line. The
    // step delivers it and pays the reward.
    hostSays("Callback_RewardAd");
    EXPECT_EQ(paid, 0);
    driver->step();
    EXPECT_EQ(paid, 1);
    // The callback was given up when it ran, so a repeated answer pays nothing more.
    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_EQ(paid, 1);
}

TEST_F(BridgeManagerTest, SecondRequestReplacesAllThreeCallbacks) {
    std::vector<std::string> ran;
    BridgeManager::showRewardedVideoAd([&] { ran.push_back("reward1"); }, [&] { ran.push_back("fail1"); },
                                       [&] { ran.push_back("error1"); });
    // This request passes only a reward callback. The two left out must overwrite the earlier ones
    // with empty callbacks, otherwise the file and error answers below would run "fail1" and
    // "error1".
    BridgeManager::showRewardedVideoAd([&] { ran.push_back("reward2"); });
    hostSays("Callback_File");
    hostSays("Callback_Error");
    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_EQ(ran, std::vector<std::string>{"reward2"});
}

TEST_F(BridgeManagerTest, FailedVideoRunsOnlyTheFailureCallbackAndKeepsTheReward) {
    std::vector<std::string> ran;
    BridgeManager::showRewardedVideoAd([&] { ran.push_back("reward"); }, [&] { ran.push_back("fail"); },
                                       [&] { ran.push_back("error"); });
    hostSays("Callback_File");
    driver->step();
    EXPECT_EQ(ran, std::vector<std::string>{"fail"});
    auto* bridge = Nativebridge::Instance();
    // Only the callback that ran is cleared. The reward and error callbacks of the same request
    // stay stored, so the state after a failure is not the same as having no request.
    EXPECT_TRUE(static_cast<bool>(bridge->rewardCallback));
    EXPECT_FALSE(static_cast<bool>(bridge->rewardFile));
    EXPECT_TRUE(static_cast<bool>(bridge->rewardError));
}

// Locations come from fixed words and numbers today, but nothing stops a caller from passing any
// text: the payload must stay one valid JSON object that gives the text back.
TEST_F(BridgeManagerTest, AnyLocationTextGivesValidJsonThatRoundTrips) {
    // The text with a NUL is given its length, 8, because a string built from the bare literal
    // would stop at the NUL and keep three characters. The last entry looks like a payload itself
    // and must come back as plain text inside the real one.
    const std::vector<std::string> locations = {
        R"(say "hi")",
        R"(C:\levels\1)",
        "two\nlines",
        "tab\there",
        std::string("nul\0byte", 8),
        "\x01\x1f control",
        "emoji \xF0\x9F\x8E\xB2",
        "</script>",
        "{\"page_location\":\"x\"}",
    };
    for (auto& location : locations) {
        SCOPED_TRACE(location);
        host->calls.clear();
        BridgeManager::reportEvent("button", location, "0");
        ASSERT_EQ(host->calls.size(), 2u);
        const auto& text = std::get<std::string>(host->calls[0].args[1]);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        // With exceptions turned off, a failed parse gives a discarded value that is no object, so
        // the assertion below can print the offending text.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(parsed.is_object()) << text;
        // Exactly two keys: quotes or braces in the location must not end the string early and add
        // members of their own.
        EXPECT_EQ(parsed.size(), 2u);
        EXPECT_EQ(parsed["page_location"], location);
        EXPECT_EQ(parsed["type"], "0");
        // The parsed object sorts its keys and so says nothing about their order in the text. The
        // raw text is checked instead; rfind with position 0 can match only at the start.
        EXPECT_EQ(text.rfind(R"({"page_location":)", 0), 0u) << "page_location comes first";
    }
}

TEST_F(BridgeManagerTest, BytesThatAreNotUtf8StillGiveValidJson) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is a plain "(" and can't continue it. The
    // stray byte becomes the replacement character, EF BF BD, and the bracket is kept.
    BridgeManager::reportEvent("button", "bad \xC3\x28 byte", "0");
    const auto& text = std::get<std::string>(host->calls.at(0).args.at(1));
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << text;
    EXPECT_EQ(parsed["page_location"], "bad \xEF\xBF\xBD( byte");
}

// Turns advertisements off but does not bind the bridge, so each test chooses whether initAds has
// run.
class NoAdModeTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // Set after the base set-up, which puts the switch back to false. The base tear-down
        // resets it again for the tests that follow.
        Common::NO_AD = true;
    }
};

TEST_F(NoAdModeTest, InitAdsStillBindsTheBridge) {
    BridgeManager::initAds();
    EXPECT_TRUE(Nativebridge::Instance()->isBound());
}

TEST_F(NoAdModeTest, NoOperationReachesTheHostAndReportEventLogsNothing) {
    // The bridge is bound here, so the silence below comes from NO_AD and not from operations made
    // too early.
    BridgeManager::initAds();
    engine::Log::Capture log;
    BridgeManager::showBannerAd(true);
    BridgeManager::showInterstitialAd();
    BridgeManager::showToast("hello");
    BridgeManager::vibrate(true, 500);
    BridgeManager::ShowRateApp();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    BridgeManager::showRewardedVideoAd([] {});
    BridgeManager::shareRecord([] {}, {}, std::make_shared<engine::Texture>());
    // A frame runs before the check, so a call that was merely put off would be seen too.
    driver->step();
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(log.count("reportEvent"), 0u);
}

TEST_F(NoAdModeTest, RewardedVideoPaysOnceBeforeReturningAndStoresNothing) {
    BridgeManager::initAds();
    int paid = 0;
    int failed = 0;
    BridgeManager::showRewardedVideoAd([&] { ++paid; }, [&] { ++failed; }, [&] { ++failed; });
    // The reward is paid inside the call itself, with no frame in between. With advertisements on,
    // the same request pays only when the host's answer is delivered.
    EXPECT_EQ(paid, 1);
    // None of the request's callbacks may have been stored, so late answers of all three kinds
    // leave both counters as they are.
    hostSays("Callback_RewardAd");
    hostSays("Callback_File");
    hostSays("Callback_Error");
    driver->step();
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 0);
}

TEST_F(NoAdModeTest, RewardedVideoWithoutARewardCallbackDoesNothing) {
    BridgeManager::showRewardedVideoAd(
        {}, [] { FAIL(); }, [] { FAIL(); });
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(engine().world().findRoot("Nativebridge"), nullptr) << "not even the bridge object is made";
}

// Uses the base fixture directly because BridgeManagerTest binds the bridge in its set-up, and
// this test needs the time before that.
TEST_F(BridgeFixture, OperationsBeforeInitAdsAreLoggedAndNotSent) {
    engine::Log::Capture log;
    BridgeManager::showBannerAd(true);
    BridgeManager::reportEvent("normal", "Easy_start_lvl_1", "0");
    EXPECT_TRUE(host->calls.empty());
    EXPECT_GE(log.count("before Init"), 2u);
    BridgeManager::initAds();
    BridgeManager::showBannerAd(true);
    // The early calls were dropped and not queued: after binding, the host sees only the banner
    // requested afterwards.
    EXPECT_EQ(methodsCalled(), std::vector<std::string>{"showBannerAd"});
}

} // namespace
