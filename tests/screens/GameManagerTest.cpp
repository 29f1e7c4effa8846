// GameManager: the game view's layout by aspect ratio, the board preview behind the menu, the
// daily challenge's level choice, and the overlays it copies under itself.
#include "e2e/flow/FlowFixture.hpp"

#include "progress/BoolArrayStore.hpp"
#include "screens/ConfirmViewCtrl.hpp"

namespace flowtest {
namespace {

// Tests that need saved progress write it to the store or the data manager before startAtMenu,
// because the menu's preview is worked out during that start. They then act through gm or tap and
// read the outcome back from the node tree, the Common globals and the store. Levels are
// zero-based indexes here, while the labels show them one higher.
class GameManagerTest : public FlowFixture {};

TEST_F(GameManagerTest, TheGuideAreaAndTheTrayFollowTheScreensAspectRatio) {
    struct Case {
        int width, height;
        Vec2 guide;
    };
    // Below 2.0 the guide is 750 x 952; from 2.0 to below 2.2 it is 750 x 1200; above, untouched.
    const Case cases[] = {{750, 1334, {750.f, 952.f}},
                          {1000, 2000, {750.f, 1200.f}},
                          {1000, 2100, {750.f, 1200.f}},
                          {1000, 2300, {750.f, 777.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        startAtMenu(c.width, c.height);
        Node* guide = find("Canvas/GameView/GuideView");
        // No branch sets a height of 777, so the tallest screen can prove the size was left alone
        // and the other cases cannot pass on a leftover.
        guide->setSize(Vec2(750.f, 777.f));
        gm->showGameView();
        EXPECT_EQ(guide->size(), c.guide);
        const float r = static_cast<float>(c.height) / static_cast<float>(c.width);
        // The tray's y depends on the ratio alone: 750 x 1334 gives r of about 1.779 and 250 - 667
        // = -417, while 1000 x 2000 gives -500.
        EXPECT_NEAR(find("Canvas/GameView/BottomBoard")->localPosition().y, 250.f - 375.f * r, 0.01f);
        Node* map = find("Canvas/GameView/Map");
        // The menu's preview had the map at scale 0.6 and y 210, so showGameView has to put both
        // back.
        EXPECT_EQ(map->localScale(), Vec3(1.f));
        EXPECT_EQ(map->localPosition(), Vec3(0.f, 66.f, 0.f));
        driver.reset();
    }
}

TEST_F(GameManagerTest, TheMenuPreviewsTheFirstUnwonNormalLevelSmallAndPaused) {
    std::vector<bool> won(90, false);
    for (int i = 0; i < 7; ++i)
        won[static_cast<size_t>(i)] = true;
    // A win beyond the gap separates the possible rules: one past the highest win would be 10 and
    // the number of wins is 8, but the first unwon index is 7.
    won[9] = true;
    BoolArrayStore::write("isEasyWin", won);
    Common::gameStage = GameStage::eHard; // whatever was played last
    startAtMenu();
    Node* map = find("Canvas/GameView/Map");
    EXPECT_EQ(map->localScale(), Vec3(0.6f, 0.6f, 1.f));
    EXPECT_EQ(map->localPosition(), Vec3(0.f, 210.f, 0.f));
    EXPECT_FALSE(map->getComponent<engine::Image>()->enabled());
    EXPECT_FALSE(shown("Canvas/GameView/BottomBoard"));
    EXPECT_TRUE(shown("Canvas/GameView"));
    // The preview switches the global mode to normal, so the expert mode set before the start is
    // gone by now.
    EXPECT_EQ(Common::gameStage, GameStage::eEasy);
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 7);
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "8");
    EXPECT_FALSE(board->_mapInfoArray.empty()) << "the preview shows the level's board";
    EXPECT_FALSE(GameDataManager::instance().isEasyOpen2().at(7)) << "a preview does not open the level";
}

TEST_F(GameManagerTest, WithEveryNormalLevelWonThePreviewKeepsTheCurrentLevel) {
    BoolArrayStore::write("isEasyWin", std::vector<bool>(90, true));
    // With no unwon index to find, the stored 41 has to survive the start; a fallback to the first
    // or last level would show here.
    GameDataManager::instance().setCurLevel2(41);
    startAtMenu();
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 41);
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "42");
}

TEST_F(GameManagerTest, AChallengeLevelIsAlwaysAnExpertTenToTwentyOrANormalThirtyOneToEightyNine) {
    startAtMenu();
    auto& prefs = engine::Prefs::instance();
    std::set<std::string> stages;
    // Sixty draws give both modes room to turn up, which the comparison of the collected stages
    // after the loop needs.
    for (int day = 0; day < 60; ++day) {
        // Left at 1, this flag would make showGameView keep the stored choice instead of drawing
        // again.
        prefs.setInt("continueChallenge", 0); // a new day
        GameDataManager::instance().isStartChallenge = true;
        gm->showGameView();
        const int level = gm->randomLevel;
        const std::string stage = prefs.getString("saveChallengeGameStage");
        stages.insert(stage);
        EXPECT_EQ(prefs.getInt("saveChallengeLevel"), level);
        if (stage == "hard") {
            EXPECT_EQ(Common::gameStage, GameStage::eHard);
            EXPECT_TRUE(level >= 10 && level <= 20) << level;
        } else {
            EXPECT_EQ(Common::gameStage, GameStage::eEasy);
            EXPECT_TRUE(level >= 31 && level <= 89) << level;
        }
    }
    // The else branch takes any text but "hard" as normal, so this also rules out a third stored
    // value.
    EXPECT_EQ(stages, (std::set<std::string>{"easy", "hard"}));
}

TEST_F(GameManagerTest, AStoredChallengeModeOtherThanEasyIsTheExpertMode) {
    auto& prefs = engine::Prefs::instance();
    // Together these values stand for a choice already made, so showGameView has to return level
    // 14 and not draw one.
    prefs.setInt("JudgeDay", kTodayDate); // chosen earlier today
    prefs.setInt("continueChallenge", 1);
    prefs.setInt("saveChallengeLevel", 14);
    // "saveChallengeGameStage" absent: its default "null"
    startAtMenu();
    GameDataManager::instance().isStartChallenge = true;
    gm->showGameView();
    EXPECT_EQ(Common::gameStage, GameStage::eHard);
    EXPECT_EQ(gm->randomLevel, 14);
}

TEST_F(GameManagerTest, SettingsOpenOnlyFromTheMenuOrDuringPlay) {
    startAtMenu();
    gm->showSettingView();
    EXPECT_TRUE(shown("Canvas/SettingView"));
    gm->continueGame();
    // Hidden by hand so that the last checks can only see a second opening, not what is left of
    // the first.
    find("Canvas/SettingView")->setActive(false);
    tap("Canvas/MainMenu/BtnPlay");
    // The menu is paused as well and still lets settings open, so it is the pause combined with
    // the game view that refuses them.
    Common::gState = GameState::ePause; // a won level waiting for its dial
    gm->showSettingView();
    EXPECT_FALSE(shown("Canvas/SettingView"));
    EXPECT_FALSE(shown("Canvas/Mask"));
}

TEST_F(GameManagerTest, EveryWinAsksForAnInterstitialAndTheBridgeSpacesThemOut) {
    startAtMenu();
    gm->showGameWinView();
    EXPECT_EQ(callsOf("showInterstitialAd"), 1u);
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_NE(overlay("DashboardView"), nullptr);
    EXPECT_TRUE(shown("Canvas/Mask"));
    overlay("DashboardView")->destroyNow();
    // Five seconds lie well inside the 30 s gap, so the count stays at 1 where an unspaced second
    // win would make it 2.
    driver->stepSeconds(5.f);
    gm->showGameWinView(); // within 30 s of the last: dropped by the bridge
    EXPECT_EQ(callsOf("showInterstitialAd"), 1u);
}

TEST_F(GameManagerTest, TheConfirmationDialogGetsItsLevelAndCloseCallbackAndClosingRemovesTheCopy) {
    startAtMenu();
    int closed = 0;
    gm->showConfirmView(33, [&] { ++closed; });
    Node* copy = overlay("ConfirmView");
    ASSERT_NE(copy, nullptr);
    // The controller sits on the copy's first child, not on the copy itself, and that child is the
    // node that grows.
    auto* dialog = copy->child(0)->getComponent<ConfirmViewCtrl>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->_level, 33);
    EXPECT_TRUE(shown("Canvas/Mask"));
    EXPECT_FLOAT_EQ(dialog->node()->localScale().x, 0.01f); // it grows in
    driver->stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(dialog->node()->localScale().x, 1.f);
    EXPECT_EQ(dialog->Title->sprite(), dialog->TitleEnglish);
    EXPECT_EQ(dialog->Title->node()->size(), dialog->TitleEnglish->size());
    EXPECT_EQ(dialog->Again->sprite(), dialog->AgainEnglish);
    tap("Canvas/ConfirmView/Dialog/BtnClose");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(overlay("ConfirmView"), nullptr);
}

TEST_F(GameManagerTest, TheConfirmationsVideoOpensEveryLevelAndJumpsToItsLevel) {
    startAtMenu();
    gm->showConfirmView(33, {});
    driver->stepSeconds(0.2f);
    // Marks the end of the events logged during the start, so that index 0 below is the first one
    // the tap causes.
    const size_t before = events().size();
    tap("Canvas/ConfirmView/Dialog/BtnConfirm");
    driver->step();
    auto got = eventsSince(before);
    // Stops the test before got[0] and got[1] are read out of range; further events after these
    // two are allowed.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (Event{"video", "Easy_openAllLevel-start", "1"}));
    EXPECT_EQ(got[1], (Event{"video", "Easy_openAllLevel-success", "2"}));
    auto& gdm = GameDataManager::instance();
    EXPECT_EQ(gdm.curLevel2(), 33);
    // 89 is the last index of the 90 normal levels, so all are open although the jump goes only to
    // 33.
    EXPECT_EQ(gdm.maxOpen(), 89);
    EXPECT_TRUE(gdm.isEasyOpen());
    driver->step();
    EXPECT_EQ(overlay("ConfirmView"), nullptr);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 34");
}

} // namespace
} // namespace flowtest
