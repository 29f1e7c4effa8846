// DesktopHost: the phone's screens played on a desktop, driven as a player would with taps.
#include "DesktopHostFixture.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <cmath>

namespace {

using engine::Vec2;

// A null node, or one without a Text component, gives "<no text>", so a missing label fails the
// string comparison with a readable value instead of dereferencing null.
std::string textOf(engine::Node* node) {
    auto* text = node ? node->getComponent<engine::Text>() : nullptr;
    return text ? text->text() : std::string("<no text>");
}

// Follows one video from request to payment. The reward callback records the frame it runs in, so
// the test can tell a payment made inside the request from one made by a later step.
TEST_F(DesktopHostFixture, WatchedVideoPaysOnALaterFrameOnceTheCountdownEnds) {
    DesktopHostOptions options;
    options.videoSeconds = 3.f;
    start(options);

    int paid = 0;
    long paidOnFrame = -1;
    // The callback holds references to locals of this test, so it has to run, if at all, before
    // the test returns.
    BridgeManager::showRewardedVideoAd([&] {
        ++paid;
        paidOnFrame = engine::Time::frameCount();
    });
    // Frame and time are read before any step, so both mark the moment of the request and the
    // checks after the wait measure from there.
    const long requestFrame = driver->engine().frameCount();
    const double requestTime = driver->engine().time();
    EXPECT_EQ(paid, 0);

    driver->step();
    EXPECT_TRUE(showing("RewardedVideo"));
    EXPECT_EQ(textOf(overlayPart("RewardedVideo/Card/Countdown")), "Reward in 3 s");
    // A little under 1.5 s of the 3 s are left after this, yet the label reads 2: a part of a
    // second still counts as a whole one.
    driver->stepSeconds(1.5f);
    EXPECT_EQ(textOf(overlayPart("RewardedVideo/Card/Countdown")), "Reward in 2 s");
    EXPECT_EQ(paid, 0);

    // The wait is bounded, so a video that never pays ends the test here. The checks below need
    // paidOnFrame to have been set.
    ASSERT_TRUE(driver->stepUntil([&] { return paid > 0; }, 600));
    EXPECT_GT(paidOnFrame, requestFrame);
    // The thousandth of a second absorbs rounding in the summed frame times: 2.9995 passes, 2.9
    // does not.
    EXPECT_GE(driver->engine().time() - requestTime, 3.0 - 1e-3);
    EXPECT_FALSE(showing("RewardedVideo"));
    // Another second after the payment shows that the reward is not handed out again on later
    // frames.
    driver->stepSeconds(1.f);
    EXPECT_EQ(paid, 1);
}

// Each callback appends its own name, so comparing the whole list checks both which one ran and
// that it ran once.
TEST_F(DesktopHostFixture, ClosingTheVideoEarlyRunsTheFailureCallbackOnly) {
    start();
    std::vector<std::string> ran;
    BridgeManager::showRewardedVideoAd([&] { ran.push_back("reward"); }, [&] { ran.push_back("fail"); },
                                       [&] { ran.push_back("error"); });
    driver->step();
    tapNode("RewardedVideo/Card/BtnClose");
    driver->step();
    EXPECT_EQ(ran, std::vector<std::string>{"fail"});
    EXPECT_FALSE(showing("RewardedVideo"));
    // Six seconds outlast the default video length of 5 s, so a countdown still running behind the
    // closed panel would have paid by now.
    driver->stepSeconds(6.f);
    EXPECT_EQ(ran, std::vector<std::string>{"fail"}) << "a closed video never pays";
}

// One row for each mode that shows no video panel. The expected field is the name pushed by the
// callback that should run, and an empty toast means that no toast may appear.
struct SwitchCase {
    DesktopHostOptions::Video video;
    const char* expected;
    const char* toast; // what the host says on screen
};

TEST_F(DesktopHostFixture, VideoSwitchAnswersOnTheNextFrame) {
    for (auto c : {SwitchCase{DesktopHostOptions::Video::Instant, "reward", ""},
                   SwitchCase{DesktopHostOptions::Video::Fail, "error", "No video available right now"}}) {
        SCOPED_TRACE(c.expected);
        DesktopHostOptions options;
        options.video = c.video;
        start(options);
        // The callbacks refer to this round's list, which dies at the end of the loop body. The
        // step below makes them answer while it still exists.
        std::vector<std::string> ran;
        BridgeManager::showRewardedVideoAd([&] { ran.push_back("reward"); }, [&] { ran.push_back("fail"); },
                                           [&] { ran.push_back("error"); });
        // Neither mode answers inside the request itself. Callers can rely on the callback coming
        // from a later step, as it does with a watched video.
        EXPECT_TRUE(ran.empty());
        EXPECT_FALSE(host->videoShown());
        driver->step();
        EXPECT_EQ(ran, std::vector<std::string>{c.expected});
        EXPECT_EQ(host->toast(), c.toast);
        // The right side is false for the empty string, so the instant case also checks that no
        // toast panel is up.
        EXPECT_EQ(showing("Toast"), *c.toast != '\0');
        if (*c.toast) {
            EXPECT_EQ(textOf(overlayPart("Toast/Label")), c.toast);
        }
    }
}

// The two callbacks add different amounts, so the total tells which ran: 1 is the first alone, 10
// the second alone, and 11 both.
TEST_F(DesktopHostFixture, SecondVideoRequestWhileOneShowsGetsOneAnswer) {
    DesktopHostOptions options;
    options.videoSeconds = 1.f;
    start(options);
    int paid = 0;
    BridgeManager::showRewardedVideoAd([&] { ++paid; });
    driver->step();
    BridgeManager::showRewardedVideoAd([&] { paid += 10; });
    driver->stepSeconds(2.f);
    EXPECT_EQ(paid, 10) << "the answer runs the callbacks stored last";
}

// A full-screen game button under the overlays counts the taps that get through.
engine::Button* gameButtonUnderneath(engine::TestDriver& driver, int& clicks) {
    engine::Node* game = driver.world().createRoot("Game");
    // Anchors from corner to corner with no extra size stretch the node over its whole parent, so
    // a tap anywhere on the game would land on it.
    game->setAnchors({0, 0}, {1, 1});
    game->setSizeDelta({0, 0});
    game->addComponent<engine::Image>();
    auto* button = game->addComponent<engine::Button>();
    // The listener keeps a reference to the caller's counter, which must therefore outlive every
    // tap on the button.
    button->addListener([&clicks] { ++clicks; });
    return button;
}

// The stand-ins of the phone app's ads, for the tests and screenshots that ask for them.
DesktopHostOptions withAdPlaceholders() {
    DesktopHostOptions options;
    options.adPlaceholders = true;
    return options;
}

TEST_F(DesktopHostFixture, InterstitialTakesTheInputUntilClosedThenReportsTheClose) {
    start(withAdPlaceholders());
    int clicks = 0;
    gameButtonUnderneath(*driver, clicks);
    driver->step();
    // The centre of the 750 x 1334 screen.
    const Vec2 middle(375, 667);
    // This first tap proves that the button works. Without it, an unchanged count under the
    // interstitial would prove nothing.
    driver->tap(middle);
    ASSERT_EQ(clicks, 1) << "the game takes taps while nothing is shown";

    driver->engine().step(100.f);
    // Read after the long step and right before the request, with no frame between, so it is the
    // very time at which the ad is asked for.
    const double requestedAt = driver->engine().time();
    BridgeManager::showInterstitialAd();
    driver->step();
    EXPECT_TRUE(showing("Interstitial"));
    driver->tap(middle);
    // Y counts up from the bottom edge, so this point is near the top left corner, far from the
    // centre tapped just before.
    driver->tap({20, 1300});
    EXPECT_EQ(clicks, 1) << "the interstitial covers the whole game";

    Nativebridge* bridge = Nativebridge::Instance();
    // Frames have passed since the request, but the timer still holds the request's time: showing
    // the ad does not move it, only the close below does.
    EXPECT_FLOAT_EQ(bridge->timer_InterstitialAd, static_cast<float>(requestedAt)) << "marked when asked";
    tapNode("Interstitial/Card/BtnClose");
    EXPECT_FALSE(showing("Interstitial"));
    // The close is reported during the next step, when the clock is one frame further on. That is
    // why the timer is compared with this time plus one frame.
    const double closedAt = driver->engine().time();
    driver->step();
    EXPECT_NEAR(bridge->timer_InterstitialAd, closedAt + driver->frameTime(), 1e-3)
        << "InterstitialAd_Closed arrives on the next frame";

    // The count goes from 1 to 2, which shows that the game has its input back and that the tap on
    // the close button did not also reach the game.
    driver->tap(middle);
    EXPECT_EQ(clicks, 2);
}

// With default options the ad calls put nothing on screen, but the bridge must still hear that the
// interstitial closed, so its timer moves as it would after a real one.
TEST_F(DesktopHostFixture, APlayerSeesNoAdStandInAndTheInterstitialIsOverOnTheNextFrame) {
    start();
    int clicks = 0;
    gameButtonUnderneath(*driver, clicks);
    driver->engine().step(100.f);
    Nativebridge* bridge = Nativebridge::Instance();
    BridgeManager::showBannerAd(true);
    Nativebridge::Instance()->ShowRectAd(true);
    BridgeManager::showInterstitialAd();
    const double askedAt = driver->engine().time();
    driver->step();
    for (const char* part : {"Banner", "RectAd", "Interstitial"})
        EXPECT_FALSE(showing(part)) << part;
    // The host's own state is checked as well as the nodes, so an ad that is merely invisible but
    // counted as shown would fail.
    EXPECT_FALSE(host->bannerShown());
    EXPECT_FALSE(host->interstitialShown());
    EXPECT_NEAR(bridge->timer_InterstitialAd, askedAt + driver->frameTime(), 1e-3)
        << "InterstitialAd_Closed arrives on the next frame";
    driver->tap({375, 667});
    driver->tap({375, 20}); // where the banner would be
    EXPECT_EQ(clicks, 2) << "the whole game takes taps";
    // The rewarded video is the price of a reward, not an ad in the way: its panel stays.
    BridgeManager::showRewardedVideoAd([] {});
    driver->step();
    EXPECT_TRUE(showing("RewardedVideo"));
}

TEST_F(DesktopHostFixture, OverlayStaysAboveScenesLoadedLater) {
    start();
    int clicks = 0;
    gameButtonUnderneath(*driver, clicks);
    Nativebridge::Instance()->ShowRateApp();
    driver->step();
    // The game root was added after the host started, yet the overlay must be the last root. That
    // order keeps it above the game, and the tap below confirms that it takes the input.
    const auto& roots = driver->world().roots();
    EXPECT_EQ(roots.back()->name(), DesktopHost::kOverlayName);
    driver->tap({375, 667});
    EXPECT_EQ(clicks, 0);
    driver->world().unloadScene();
    driver->step();
    EXPECT_NE(driver->world().findRoot(DesktopHost::kOverlayName), nullptr) << "survives a scene load";
}

TEST_F(DesktopHostFixture, BannerSitsOnTheBottomEdgeAcrossTheScreen) {
    start(withAdPlaceholders());
    BridgeManager::showBannerAd(true);
    driver->step();
    ASSERT_TRUE(showing("Banner"));
    engine::Rect r = driver->screenRect(overlayPart("Banner"));
    EXPECT_NEAR(r.y, 0.f, 0.5f);
    EXPECT_NEAR(r.x, 0.f, 0.5f);
    EXPECT_NEAR(r.width, 750.f, 0.5f);
    // The height has only loose bounds, so the banner's look can change without breaking the test
    // as long as it stays a strip.
    EXPECT_GT(r.height, 40.f);
    EXPECT_LT(r.height, 200.f);

    BridgeManager::showBannerAd(false);
    driver->step();
    EXPECT_FALSE(showing("Banner"));
}

TEST_F(DesktopHostFixture, InALandscapeWindowTheBannerAndPanelsStayInsideTheGamesFrame) {
    start(withAdPlaceholders(), 1600, 900); // the frame: 505 x 900 pixels, 547 from the window's left edge
    // At 750 to 1334, a height of 900 gives a width of 505.99, cut to 505. Half of the remaining
    // 1095 pixels is 547.5, cut to 547.
    ASSERT_EQ(driver->engine().frame().x, 547);
    BridgeManager::showBannerAd(true);
    BridgeManager::showRewardedVideoAd([] {});
    driver->step();
    // Screen rectangles are measured from the frame's corner, not the window's, so x is 0 here
    // although the frame starts at pixel 547.
    const engine::Rect banner = driver->screenRect(overlayPart("Banner"));
    EXPECT_NEAR(banner.x, 0.f, 0.5f);
    EXPECT_NEAR(banner.width, 505.f, 0.5f) << "across the frame, not the window";
    const engine::Rect video = driver->screenRect(overlayPart("RewardedVideo"));
    EXPECT_NEAR(video.x, 0.f, 0.5f);
    EXPECT_NEAR(video.width, 505.f, 0.5f);
    EXPECT_NEAR(video.height, 900.f, 0.5f);
    // A tap on the bars beside the frame does not close the video.
    for (float x : {100.f, 1500.f}) {
        // The frame spans 547 to 1052 in the window, so 100 and 1500 fall on the bars to its left
        // and right. Press and release go into separate frames to make a complete tap.
        driver->backend().queue({engine::Input::EventKind::PointerDown, {x, 450.f}});
        driver->step();
        driver->backend().queue({engine::Input::EventKind::PointerUp, {x, 450.f}});
        driver->step();
    }
    EXPECT_TRUE(host->videoShown());
}

TEST_F(DesktopHostFixture, ToastShowsForAboutTwoSecondsAndTakesNoTaps) {
    start();
    int clicks = 0;
    gameButtonUnderneath(*driver, clicks);
    BridgeManager::showToast("Not enough coins");
    driver->step();
    ASSERT_TRUE(showing("Toast"));
    EXPECT_EQ(textOf(overlayPart("Toast/Label")), "Not enough coins");
    // The tap goes to the toast's own centre and still reaches the game button below it.
    driver->tap(driver->screenCenter(overlayPart("Toast")));
    EXPECT_EQ(clicks, 1);
    // With the few frames already run this stays under 2 s, and the 0.4 s that follow take it past
    // 2.1 s, so the two checks bracket the end of the toast.
    driver->stepSeconds(1.7f);
    EXPECT_TRUE(showing("Toast"));
    driver->stepSeconds(0.4f);
    EXPECT_FALSE(showing("Toast"));
}

// On a still screen the program sleeps between frames: the video's countdown wakes it once a
// second to show the next number and pays on time, and the toast goes when its time is up.
TEST_F(DesktopHostFixture, TheVideoCountdownAndTheToastRunOnWhileTheProgramSleeps) {
    DesktopHostOptions options;
    options.videoSeconds = 3.f;
    options.toastSeconds = 1.5f;
    start(options);
    int paid = 0;
    BridgeManager::showRewardedVideoAd([&] { ++paid; });
    BridgeManager::showToast("Not enough coins");
    driver->step(3);
    // From here the name start means this time and hides the fixture's start(). Three frames have
    // already run, which the 0.1 s tolerances below allow for.
    const double start = driver->engine().time();
    double toastGone = -1.0;
    std::vector<std::string> shown;
    // Each round reads the screen and then sleeps until something is due. The limit of 200 ends
    // the test even if the video never pays.
    for (int i = 0; i < 200 && paid == 0; ++i) {
        const std::string text = textOf(overlayPart("RewardedVideo/Card/Countdown"));
        // Only changes are recorded, so extra wake-ups, such as the toast's, do not add repeated
        // entries to the list.
        if (shown.empty() || shown.back() != text)
            shown.push_back(text);
        // An infinite sleep means that nothing is due any more: the program would not wake by
        // itself and the reward would never come.
        ASSERT_FALSE(std::isinf(driver->sleepUntilDue())) << "the countdown stalled at " << text;
        // The negative value stands for "not gone yet", so only the first wake-up without the
        // toast sets the time.
        if (toastGone < 0.0 && !showing("Toast"))
            toastGone = driver->engine().time() - start;
    }
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Reward in 3 s", "Reward in 2 s", "Reward in 1 s"}));
    EXPECT_NEAR(driver->engine().time() - start, 3.0, 0.1);
    // The toast ends midway between two changes of the countdown, so it needs a wake-up of its
    // own. Noticed only at the 2 s change, it would miss this tolerance.
    EXPECT_NEAR(toastGone, 1.5, 0.1);
}

TEST_F(DesktopHostFixture, RatingPromptIsADialogThatEitherButtonCloses) {
    for (const char* choice : {"RateApp/Card/BtnRate", "RateApp/Card/BtnLater"}) {
        SCOPED_TRACE(choice);
        // The prompt is closed by each choice, so every round starts the host again and opens a
        // new one.
        start();
        BridgeManager::ShowRateApp();
        driver->step();
        ASSERT_TRUE(showing("RateApp"));
        engine::Rect card = driver->screenRect(overlayPart("RateApp/Card"));
        // Narrower than the 750 wide screen, so the card is a dialog and not a full page.
        EXPECT_LT(card.width, 750.f);
        tapNode(choice);
        EXPECT_FALSE(showing("RateApp"));
    }
}

TEST_F(DesktopHostFixture, VibrationIsALogLineAndGameExitQuits) {
    start();
    engine::Log::Capture log;
    BridgeManager::vibrate(true, 500);
    EXPECT_TRUE(log.contains("vibrateShort"));
    // Checked before the exit call as well, so the change below can only come from GameExit.
    EXPECT_FALSE(driver->engine().quitting());
    Nativebridge::Instance()->GameExit();
    EXPECT_TRUE(driver->engine().quitting());
}

TEST_F(DesktopHostFixture, DeviceStringsReachTheBridgeAfterItsFirstCall) {
    DesktopHostOptions options;
    options.userAgent = "TilePuzzleDesktop/9 (test)";
    options.deviceModel = "Test Machine";
    start(options);
    Nativebridge* bridge = Nativebridge::Instance();
    EXPECT_EQ(bridge->ua(), "");
    // Any call would do here. Hiding a banner that was never shown serves as the first one, and
    // the strings are there after the step that follows.
    BridgeManager::showBannerAd(false);
    driver->step();
    EXPECT_EQ(bridge->ua(), "TilePuzzleDesktop/9 (test)");
    EXPECT_EQ(bridge->device(), "Test Machine");
}

TEST_F(DesktopHostFixture, UnknownMethodsAndWrongArgumentsAreRefused) {
    start();
    engine::Log::Capture log;
    // These go straight to the host, past the bridge, to reach its checks: a name it does not
    // know, a number where text belongs, a missing argument, and text in both places of an event.
    EXPECT_FALSE(host->call("showSplashAd", {}));
    EXPECT_FALSE(host->call("showTips", {42}));
    EXPECT_FALSE(host->call("showBannerAd", {}));
    EXPECT_FALSE(host->call("TJ_Event", {std::string("x"), std::string("1")}));
    EXPECT_TRUE(log.contains("showSplashAd"));
    // A refused call must leave nothing half done: no banner and no toast.
    EXPECT_FALSE(host->bannerShown());
    EXPECT_TRUE(host->toast().empty());
}

TEST_F(DesktopHostFixture, ReplacingTheHostTakesItsOverlayAwayAndLeavesNoLiveButtons) {
    start();
    BridgeManager::ShowRateApp();
    driver->step();
    engine::Node* later = overlayPart("RateApp/Card/BtnLater");
    ASSERT_NE(later, nullptr);
    // The position is worked out while the button still exists. Replacing the host takes the
    // overlay away, and the node pointer must not be used after that.
    engine::Vec2 where = driver->screenCenter(later);
    engine::setCurrentHost(std::make_unique<engine::RecordingHost>());
    // The fixture's pointer refers to the host just replaced, so it is cleared to keep anything
    // from using it later.
    host = nullptr;
    // Taps where the button was: a button left behind would call into a host that is gone.
    driver->tap(where);
    driver->step();
    EXPECT_EQ(driver->world().findRoot(DesktopHost::kOverlayName), nullptr);
}

// The consumed field says whether the switch is recognised, not whether its value is good:
// "--video=sometimes" is consumed but leaves the video mode at Watch.
struct SwitchParse {
    const char* argument;
    bool consumed;
    std::function<bool(const DesktopHostOptions&)> check;
};

TEST(DesktopHostOptionsTest, CommandLineSwitches) {
    // Rows with bad values expect the defaults. For the video length -1, nan and 3x all leave 5 s,
    // so trailing characters spoil a number instead of being dropped.
    const std::vector<SwitchParse> cases = {
        {"--video=fail", true, [](auto& o) { return o.video == DesktopHostOptions::Video::Fail; }},
        {"--video=instant", true, [](auto& o) { return o.video == DesktopHostOptions::Video::Instant; }},
        {"--video=watch", true, [](auto& o) { return o.video == DesktopHostOptions::Video::Watch; }},
        {"--video=sometimes", true, [](auto& o) { return o.video == DesktopHostOptions::Video::Watch; }},
        {"--video-seconds=2.5", true, [](auto& o) { return o.videoSeconds == 2.5f; }},
        {"--video-seconds=-1", true, [](auto& o) { return o.videoSeconds == 5.f; }},
        {"--video-seconds=nan", true, [](auto& o) { return o.videoSeconds == 5.f; }},
        {"--video-seconds=3x", true, [](auto& o) { return o.videoSeconds == 5.f; }},
        {"--toast-seconds=1", true, [](auto& o) { return o.toastSeconds == 1.f; }},
        {"--data-dir=/tmp/x", true, [](auto& o) { return o.dataFolder == "/tmp/x"; }},
        {"--no-analytics", true, [](auto& o) { return !o.analytics; }},
        {"--ads=placeholders", true, [](auto& o) { return o.adPlaceholders; }},
        {"--ads=none", true, [](auto& o) { return !o.adPlaceholders; }},
        {"--ads=sometimes", true, [](auto& o) { return !o.adPlaceholders; }},
        {"--fullscreen", false, [](auto& o) { return o.video == DesktopHostOptions::Video::Watch; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // Fresh options for each row keep one switch from showing in the next; otherwise the 2.5 s
        // row would break the rows that expect 5 s.
        DesktopHostOptions options;
        EXPECT_EQ(options.consume(c.argument), c.consumed);
        EXPECT_TRUE(c.check(options));
    }
}

} // namespace
