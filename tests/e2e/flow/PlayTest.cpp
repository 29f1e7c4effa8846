// A new player's way from start-up through the first level, the dial, and on to the next level.
#include "FlowFixture.hpp"

#include "rewards/DashboardCtrl.hpp"

namespace flowtest {
namespace {

// Plays the game from the loading scene to the second level, and separately checks that a host
// message cannot call a method of the game's canvas. The first test depends on its order: the
// scene loads in the background, the level is won, the dial offers its plain reward after a delay,
// and the next level starts once the dial has gone. Stored values and shown texts are checked
// separately because they change at different moments.
class PlayTest : public FlowFixture {};

TEST_F(PlayTest, NewPlayerStartsPlaysTheFirstLevelTakesThePlainRewardAndReachesTheNextLevel) {
    startAtLoading();
    // The load runs on real time, so a fixed number of frames would not be enough; binding waits
    // until the main scene's menu exists.
    ASSERT_TRUE(stepUntilLoaded([&] { return find("Canvas/MainMenu") != nullptr; }));
    bindScene();
    driver->step();
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "1");
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "0");
    EXPECT_FALSE(shown("Canvas/TopView/GameIcon"));

    tap("Canvas/MainMenu/BtnPlay");
    EXPECT_FALSE(shown("Canvas/MainMenu"));
    EXPECT_TRUE(shown("Canvas/TopView/GameIcon"));
    EXPECT_TRUE(shown("Canvas/GameView/BottomBoard"));
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 1");
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_EQ(board->_tileGroupArray.size(), 2u);

    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(shown("Canvas/Mask"));
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 1); // the dial advanced the level
    EXPECT_FALSE(dial->find("BtnSingle")->activeSelf());
    // The plain reward button appears only after about two seconds, and tap needs a node that is
    // showing.
    driver->stepSeconds(2.05f);
    ASSERT_TRUE(dial->find("BtnSingle")->activeSelf());

    tap(dial->find("BtnSingle"));
    EXPECT_NE(overlay("FlyingCoins"), nullptr);
    // Stored with the claim, shown when the coins land.
    EXPECT_EQ(GameDataManager::instance().coins(), 5);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "0");
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    driver->step();
    EXPECT_EQ(overlay("FlyingCoins"), nullptr);
    EXPECT_EQ(GameDataManager::instance().coins(), 5);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "5");
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 2");

    const std::vector<Event> want = {
        {"button", "home_click_PLAY", "0"},      {"normal", "Easy_startgame_lvl_1_deduplication", "0"},
        {"normal", "Easy_startgame_lvl_1", "0"}, {"normal", "Easy_gamewin_lvl_1", "0"},
        {"button", "Easy_next_lvl_1", "0"},      {"normal", "Easy_startgame_lvl_2_deduplication", "0"},
        {"normal", "Easy_startgame_lvl_2", "0"},
    };
    // Keeps just the events named in want, in the order they came. Other events are ignored, but a
    // repeated or misplaced one from the list makes the comparison fail.
    std::vector<Event> got;
    for (auto& e : events())
        if (std::find(want.begin(), want.end(), e) != want.end())
            got.push_back(e);
    EXPECT_EQ(got, want);
}

TEST_F(PlayTest, TheHostCannotCallTheScreensMethodsOnlyTheBridgesAnswers) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);
    // Capturing starts before the message is posted, so the refusal cannot be missed.
    engine::Log::Capture log;

    // A message naming the game's canvas would open the win screen of a level not won.
    engine::HostInbox::post({"Canvas", "showGameWinView", {}});
    driver->step(3);

    EXPECT_EQ(overlay("DashboardView"), nullptr);
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    // Shows that the message was delivered and turned away; without this, the checks above would
    // also pass if it had never arrived.
    EXPECT_EQ(log.count("showGameWinView for 'Canvas' refused"), 1u);
}

} // namespace
} // namespace flowtest
