// The daily challenge from the menu: its level drawn and kept for the day, its win paid at once
// on the dial, the way back to the menu and the done mark that turns the button off for the day.
#include "FlowFixture.hpp"

#include "rewards/DashboardCtrl.hpp"

#include <charconv>

namespace flowtest {
namespace {

class DailyChallengeTest : public FlowFixture {
protected:
    engine::Prefs& prefs() { return engine::Prefs::instance(); }
};

TEST_F(DailyChallengeTest, FromTheMenuToItsWinTheInstantClaimAndTheDoneMark) {
    startAtMenu();
    const Vec3 challengeAt = find("Canvas/MainMenu/BtnChallenge")->position();
    const Vec3 playAt = find("Canvas/MainMenu/BtnPlay")->position();
    const Vec3 expertAt = find("Canvas/MainMenu/BtnExpert")->position();
    EXPECT_FALSE(shown("Canvas/MainMenu/BtnChallenge/Done"));

    tap("Canvas/MainMenu/BtnChallenge");
    EXPECT_TRUE(GameDataManager::instance().isStartChallenge);
    EXPECT_FALSE(shown("Canvas/TopView/GameIcon/LevelShow"));
    EXPECT_EQ(prefs().getInt("continueChallenge"), 1);
    const std::string stage = prefs().getString("saveChallengeGameStage");
    const int level = prefs().getInt("saveChallengeLevel");
    EXPECT_EQ(gm->randomLevel, level);
    const GameStage mode = Common::gameStage;
    if (stage == "easy") {
        EXPECT_EQ(mode, GameStage::eEasy);
        EXPECT_GE(level, 31);
        EXPECT_LE(level, 89);
    } else {
        EXPECT_EQ(stage, "hard");
        EXPECT_EQ(mode, GameStage::eHard);
        EXPECT_GE(level, 10);
        EXPECT_LE(level, 20);
    }
    const int currentBefore = GameDataManager::instance().curLevel2();

    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    driver->stepSeconds(2.2f);
    EXPECT_FALSE(dial->find("BtnSingle")->activeSelf()) << "no plain claim in the daily challenge";
    EXPECT_FALSE(dial->find("BtnDouble/Video")->activeSelf()) << "the claim needs no video";
    EXPECT_EQ(GameDataManager::instance().curLevel2(), currentBefore + 1) << "the mode's level moved on";

    const std::string amount = textOf("Canvas/DashboardView/Panel/Amount/DoubleTxt");
    tap(dial->find("BtnDouble"));
    EXPECT_EQ(callsOf("showRewardedVideoAd"), 0u);
    EXPECT_EQ(prefs().getInt("isChallengeSuccess"), 1);
    int paid = 0;
    const std::string pressed =
        events().back().location.substr(std::string("DailyChallenge_gameWin_getduobei_").size());
    std::from_chars(pressed.data(), pressed.data() + pressed.size(), paid);
    EXPECT_TRUE(paid == 10 || paid == 15 || paid == 20 || paid == 30) << pressed;
    EXPECT_EQ(events().back(), (Event{"button", "DailyChallenge_gameWin_getduobei_" + pressed, "0"}));

    ASSERT_TRUE(driver->stepUntil([&] { return shown("Canvas/MainMenu"); }, 120));
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), paid);
    EXPECT_FALSE(GameDataManager::instance().isStartChallenge);
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(overlay("DashboardView"), nullptr);
    // The done mark, and the buttons moved round: the challenge where Expert was, Expert where
    // Play was, Play where the challenge was.
    EXPECT_TRUE(shown("Canvas/MainMenu/BtnChallenge/Done"));
    EXPECT_EQ(find("Canvas/MainMenu/BtnChallenge")->position(), expertAt);
    EXPECT_EQ(find("Canvas/MainMenu/BtnExpert")->position(), playAt);
    EXPECT_EQ(find("Canvas/MainMenu/BtnPlay")->position(), challengeAt);

    // Pressed again the same day it does nothing, not even a click.
    const size_t clicksBefore = clicks();
    const size_t eventsBefore = events().size();
    tap("Canvas/MainMenu/BtnChallenge");
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(events().size(), eventsBefore);

    for (const Event& e :
         {Event{"button", "home_click_DailyChallenge", "0"}, Event{"normal", "DailyChallenge_startgame", "0"},
          Event{"normal", "DailyChallenge_gamewin", "0"}})
        EXPECT_TRUE(hasEvent(e)) << e;
}

TEST_F(DailyChallengeTest, LeavingAndComingBackTheSameDayReplaysTheSameLevel) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnChallenge");
    const GameStage mode = Common::gameStage;
    const int level = gm->randomLevel;

    tap("Canvas/TopView/BtnSetting");
    driver->step(12); // the dialog has grown in
    const size_t before = events().size();
    tap("Canvas/SettingView/BtnHome");
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"normal", "DailyChallenge_back_home", "0"}}));
    EXPECT_EQ(GameDataManager::instance().showInterstitialAd, 0) << "a left challenge does not count";
    EXPECT_TRUE(shown("Canvas/MainMenu"));

    for (int i = 0; i < 5; ++i)
        engine::Random::range(0, 1000); // whatever the random source says next
    tap("Canvas/MainMenu/BtnChallenge");
    EXPECT_EQ(Common::gameStage, mode);
    EXPECT_EQ(gm->randomLevel, level);
}

TEST_F(DailyChallengeTest, ANewDayOfTheMonthClearsTheChallengeButTheSameDayOfAnotherMonthDoesNot) {
    auto& p = engine::Prefs::instance();
    p.setInt("JudgeDay", kToday[2]);
    p.setInt("isChallengeSuccess", 1);
    p.setInt("continueChallenge", 1);
    // Another month, same day of the month: nothing is reset.
    engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1] + 1, kToday[2]));
    startAtMenu();
    EXPECT_EQ(p.getInt("isChallengeSuccess"), 1);
    EXPECT_TRUE(shown("Canvas/MainMenu/BtnChallenge/Done"));

    // The next day the first menu visit clears it.
    engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1] + 1, kToday[2] + 1));
    tap("Canvas/MainMenu/BtnLevels");
    tap("Canvas/SelectLevel/BtnBack");
    EXPECT_EQ(p.getInt("JudgeDay"), kToday[2] + 1);
    EXPECT_EQ(p.getInt("isChallengeSuccess"), 0);
    EXPECT_EQ(p.getInt("continueChallenge"), 0);
    EXPECT_FALSE(shown("Canvas/MainMenu/BtnChallenge/Done"));
}

} // namespace
} // namespace flowtest
