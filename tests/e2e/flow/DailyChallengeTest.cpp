// The daily challenge from the menu: its level drawn and kept for the day, its win paid at once
// on the dial, the way back to the menu and the done mark that turns the button off for the day.
#include "FlowFixture.hpp"

#include "progress/BoolArrayStore.hpp"
#include "rewards/DashboardCtrl.hpp"

#include <charconv>

namespace flowtest {
namespace {

class DailyChallengeTest : public FlowFixture {
protected:
    engine::Prefs& prefs() { return engine::Prefs::instance(); }
    // Everything the progression of both modes keeps.
    struct Progress {
        std::string easyOpen, hardOpen, easyWin, hardWin;
        int easyLevel, hardLevel, maxOpen, maxOpenHard;
        bool operator==(const Progress&) const = default;
    };
    Progress progress() {
        auto& p = prefs();
        return {p.getString("isEasyOpen2"), p.getString("isHardOpen2"),   p.getString("isEasyWin"),
                p.getString("isHardWin"),   p.getInt("hardlevel", -1),    p.getInt("easylevel", -1),
                p.getInt("maxopen", -1),    p.getInt("maxopen_eHard", -1)};
    }
};

TEST_F(DailyChallengeTest, FromTheMenuToItsWinTheInstantClaimAndTheDoneMark) {
    // A player on normal level 7 who has not yet played expert.
    std::vector<bool> won(90, false);
    for (int i = 0; i < 6; ++i)
        won[static_cast<size_t>(i)] = true;
    BoolArrayStore::write("isEasyWin", won);
    BoolArrayStore::write("isEasyOpen2", won);
    startAtMenu();
    const Progress before = progress();
    EXPECT_EQ(before.easyLevel, 6);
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
    EXPECT_EQ(GameDataManager::instance().curLevel2(), currentBefore) << "the mode's level stays";
    EXPECT_EQ(progress(), before) << "the challenge opens, wins and passes no level";

    const std::string amount = textOf("Canvas/DashboardView/Panel/Amount/DoubleTxt");
    tap(dial->find("BtnDouble"));
    EXPECT_EQ(callsOf("showRewardedVideoAd"), 0u);
    EXPECT_EQ(prefs().getInt("isChallengeSuccess"), 1);
    const int storedAtOnce = prefs().getInt("coins");
    int paid = 0;
    const std::string pressed =
        events().back().location.substr(std::string("DailyChallenge_gameWin_getduobei_").size());
    std::from_chars(pressed.data(), pressed.data() + pressed.size(), paid);
    EXPECT_TRUE(paid == 10 || paid == 15 || paid == 20 || paid == 30) << pressed;
    EXPECT_EQ(storedAtOnce, paid) << "the done mark and its coins are stored together";
    EXPECT_EQ(events().back(), (Event{"button", "DailyChallenge_gameWin_getduobei_" + pressed, "0"}));

    ASSERT_TRUE(driver->stepUntil([&] { return shown("Canvas/MainMenu"); }, 120));
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), paid);
    EXPECT_EQ(progress(), before);
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "7");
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

TEST_F(DailyChallengeTest, ANewDateClearsTheChallengeAndPutsTheButtonsBack) {
    auto& p = engine::Prefs::instance();
    p.setInt("JudgeDay", kTodayDate);
    p.setInt("isChallengeSuccess", 1);
    p.setInt("continueChallenge", 1);
    // The same date: the done challenge stays, and its button has moved round.
    startAtMenu();
    EXPECT_EQ(p.getInt("isChallengeSuccess"), 1);
    EXPECT_TRUE(shown("Canvas/MainMenu/BtnChallenge/Done"));
    const Vec3 expertAt = find("Canvas/MainMenu/BtnChallenge")->position();
    const Vec3 playAt = find("Canvas/MainMenu/BtnExpert")->position();
    const Vec3 challengeAt = find("Canvas/MainMenu/BtnPlay")->position();

    // The same day of the next month, reached while the game runs: the next menu visit clears
    // it and lays the buttons out as on any day.
    engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1] + 1, kToday[2]));
    tap("Canvas/MainMenu/BtnLevels");
    tap("Canvas/SelectLevel/BtnBack");
    EXPECT_EQ(p.getInt("JudgeDay"), kTodayDate + 100);
    EXPECT_EQ(p.getInt("isChallengeSuccess"), 0);
    EXPECT_EQ(p.getInt("continueChallenge"), 0);
    EXPECT_FALSE(shown("Canvas/MainMenu/BtnChallenge/Done"));
    EXPECT_EQ(find("Canvas/MainMenu/BtnChallenge")->position(), challengeAt);
    EXPECT_EQ(find("Canvas/MainMenu/BtnPlay")->position(), playAt);
    EXPECT_EQ(find("Canvas/MainMenu/BtnExpert")->position(), expertAt);

    // A store kept by an older version holds the day of the month: it resets once.
    driver.reset();
    p.setInt("JudgeDay", kToday[2]);
    p.setInt("isChallengeSuccess", 1);
    engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1] + 1, kToday[2]));
    startAtMenu();
    EXPECT_EQ(p.getInt("isChallengeSuccess"), 0);
    EXPECT_EQ(p.getInt("JudgeDay"), kTodayDate + 100);
}

TEST_F(DailyChallengeTest, AnExpertChallengeOpensNoExpertLevel) {
    startAtMenu();
    const Progress before = progress();
    // Today's challenge drawn earlier: expert level 12.
    prefs().setInt("continueChallenge", 1);
    prefs().setString("saveChallengeGameStage", "hard");
    prefs().setInt("saveChallengeLevel", 11);
    tap("Canvas/MainMenu/BtnChallenge");
    ASSERT_EQ(Common::gameStage, GameStage::eHard);
    ASSERT_EQ(gm->randomLevel, 11);
    tap("Canvas/TopView/GameIcon/BtnRetry");
    EXPECT_EQ(progress(), before);
    ASSERT_NE(winLevel(), nullptr);
    driver->stepSeconds(2.2f);
    EXPECT_EQ(progress(), before);
    EXPECT_EQ(GameDataManager::instance().isHardWin().at(0), false);
    // In the list the expert levels past the first ten stay locked.
    tap(find("Canvas/DashboardView/BtnDouble"));
    ASSERT_TRUE(driver->stepUntil([&] { return shown("Canvas/MainMenu"); }, 120));
    tap("Canvas/MainMenu/BtnExpert");
    driver->step();
    EXPECT_EQ(progress(), before);
}

} // namespace
} // namespace flowtest
