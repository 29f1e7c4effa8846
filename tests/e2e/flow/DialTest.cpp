// The win dial in normal play: the multiplied claim through a video, a failed video that changes
// nothing, and the last level of a mode, which ends with a toast and the menu.
#include "FlowFixture.hpp"

#include "progress/BoolArrayStore.hpp"
#include "rewards/DashboardCtrl.hpp"

namespace flowtest {
namespace {

// Each test starts at the menu, wins one level through winLevel() and then works the dial's two
// claims, BtnDouble and BtnSingle. host->video decides how the video behaves, so it has to be set
// before BtnDouble is tapped.
class DialTest : public FlowFixture {
protected:
    // A null dial gives null here, but holdArrow() uses the result unchecked, so tests assert the
    // dial before they hold its arrow.
    DashboardCtrl* dashboard(Node* dial) { return dial ? dial->getComponent<DashboardCtrl>() : nullptr; }
    // Holds the arrow at an angle: the swing is stopped and the angle set.
    void holdArrow(Node* dial, float degrees) {
        Node* arrow = dashboard(dial)->arrowTF;
        // The swing has to be killed before the angle is set, or it would go on turning the arrow
        // in the step below. That step gives the dial a frame to show the amount for the new
        // angle.
        engine::Tweens::kill(DashboardCtrl::kSwingId);
        arrow->setLocalEulerAngles(Vec3(0.f, 0.f, degrees));
        driver->step();
    }
};

TEST_F(DialTest, TheMultipliedClaimPaysWhatTheDialShowsWhenTheVideoEndsThenTheNextLevelStarts) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    host->video = FlowHost::Video::Silent;
    holdArrow(dial, 25.f); // 15 coins
    EXPECT_EQ(textOf("Canvas/DashboardView/Panel/Amount/DoubleTxt"), "15");
    tap(dial->find("BtnDouble"));
    EXPECT_EQ(events().back(), (Event{"video", "Easy_gameWin_getduobei_15_start", "1"}));
    // The arrow moves between the press and the end of the video to tell the two moments apart:
    // the start event carries 15, the success event and the coins carry 30.
    holdArrow(dial, 5.f); // 30 coins by the time the video ends
    // The test answers in the host's place. The message waits in the inbox until the next step, so
    // the event can only be checked after it.
    engine::HostInbox::post({"Nativebridge", "Callback_RewardAd", {}});
    driver->step();
    EXPECT_EQ(events().back(), (Event{"video", "Easy_gameWin_getduobei_30_success", "2"}));
    EXPECT_FALSE(dial->find("BtnDouble")->getComponent<engine::Button>()->interactable());
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), 30);
    EXPECT_TRUE(hasEvent({"button", "Easy_next_lvl_1", "0"}));
    // The label counts from one and the stored level from zero, so winning level index 0 leads to
    // "Level 2".
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 2");
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

TEST_F(DialTest, TheAmountSitsOnTheNeedlesCentreLineWhateverItShows) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    driver->stepSeconds(0.5f); // the dial has grown in
    const std::string amount = "Canvas/DashboardView/Panel/Amount/";
    for (auto [degrees, shown] :
         {std::pair{40.f, "10"}, std::pair{25.f, "15"}, std::pair{12.f, "20"}, std::pair{0.f, "30"}}) {
        SCOPED_TRACE(shown);
        holdArrow(dial, degrees);
        // This is fatal because the measurements below mean nothing if the dial shows another
        // amount than the angle stands for.
        ASSERT_EQ(textOf(amount + "DoubleTxt"), shown);
        // The needle's centre line: the vertical through its pivot, straight up.
        holdArrow(dial, 0.f);
        const float needle = driver->screenPosition(dashboard(dial)->arrowTF).x;
        // The arrow goes back to the tested angle because at 0 degrees the dial shows "30", and
        // that text would be measured in all four rounds.
        holdArrow(dial, degrees);
        const engine::Rect coin = driver->screenRect(find(amount + "Coin"));
        const engine::Rect box = driver->screenRect(find(amount + "DoubleTxt"));
        const float text = textWidthOnScreen(amount + "DoubleTxt");
        // textWidthOnScreen() gives -1 when it cannot measure, which would otherwise pass into the
        // sum as a width.
        ASSERT_GT(text, 0.f);
        // The text is set from its box's left edge; coin and text together are centred.
        const float left = coin.x, right = box.x + text;
        // With the coin's left edge at 300 and digits from 350 to 390, the middle is 345, and the
        // needle may stand from 337 to 353.
        EXPECT_NEAR((left + right) / 2.f, needle, 8.f) << "from " << left << " to " << right;
        EXPECT_GE(box.x, coin.x + coin.width) << "the coin stays clear of the digits";
    }
}

TEST_F(DialTest, AFailedVideoPaysNothingAndBothClaimsStayOpen) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    host->video = FlowHost::Video::Fail;
    tap(dial->find("BtnDouble"));
    driver->step(3);
    EXPECT_EQ(overlay("FlyingCoins"), nullptr);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    EXPECT_TRUE(dial->find("BtnDouble")->getComponent<engine::Button>()->interactable());
    driver->stepSeconds(2.1f);
    // The failed video must leave this claim working too: its 5 coins are the whole balance at the
    // end.
    tap(dial->find("BtnSingle"));
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), 5);
}

TEST_F(DialTest, AVideoThatEndsAfterThePlainClaimPaysNothingMore) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    host->video = FlowHost::Video::Silent;
    tap(dial->find("BtnDouble"));
    driver->stepSeconds(2.1f);
    tap(dial->find("BtnSingle"));
    // The order matters: the video is still open when the plain claim is taken, and its reward
    // arrives only afterwards.
    engine::HostInbox::post({"Nativebridge", "Callback_RewardAd", {}});
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    // The extra steps give a late second payment or a second level change time to show before the
    // totals are read.
    driver->step(60);
    EXPECT_EQ(GameDataManager::instance().coins(), 5);
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 1) << "the level moved on once";
}

TEST_F(DialTest, AfterTheLastNormalLevelAToastAndTheMenuInsteadOfANextLevel) {
    std::vector<bool> won(90, true);
    // Only index 89 is left unwon, so the game starts on the mode's last level, shown as "90".
    won[89] = false;
    BoolArrayStore::write("isEasyWin", won);
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "90");
    tap("Canvas/MainMenu/BtnPlay");
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(dashboard(dial)->isEndLevel);
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 89);
    driver->stepSeconds(2.1f);
    tap(dial->find("BtnSingle"));
    ASSERT_TRUE(driver->stepUntil([&] { return !toasts().empty(); }, 120));
    EXPECT_EQ(toasts().back(), "Please look forward to more levels!");
    // The toast comes before the menu; the menu is expected within the next quarter of a second.
    EXPECT_FALSE(shown("Canvas/MainMenu"));
    driver->stepSeconds(0.25f);
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(GameDataManager::instance().coins(), 5);
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 89);
    // rfind with position 0 matches only at the start of the text, so this rejects a next-level
    // event for whatever level number.
    for (auto& e : events())
        EXPECT_NE(e.location.rfind("Easy_next_lvl_", 0), 0u) << e;
}

} // namespace
} // namespace flowtest
