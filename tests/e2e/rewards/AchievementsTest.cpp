// The achievements from the main menu: a fresh profile's five lines, claims that pay once and move
// a line on, the order of the lines at each opening, and the ends of the lines.
#include "e2e/flow/FlowFixture.hpp"

#include "progress/BoolArrayStore.hpp"
#include "rewards/AchieveLeveLitemCtrl.hpp"
#include "rewards/SignViewCtrl.hpp"

namespace flowtest {
namespace {

// Plays the achievements screen by tapping its buttons and checks line texts, order, coins,
// reported events and stored counters. A test seeds the progress it needs in GameDataManager,
// Prefs or the level arrays, opens the list, then claims through a line's button. Lines are
// addressed by their fixed index, because the list sorts itself at each opening and a position
// says nothing lasting. Closing empties the list, so a line must be looked up again after
// reopening.
class AchievementsTest : public FlowFixture {
protected:
    // The menu is started only when no driver exists, so a test can seed progress before its first
    // open(), reopen the list within one run, or call driver.reset() to begin another run.
    void open() {
        if (!driver)
            startAtMenu();
        tap("Canvas/MainMenu/BtnAchieve");
        driver->step();
        ASSERT_TRUE(shown("Canvas/AchievementView"));
    }
    void close() {
        tap("Canvas/AchievementView/BtnBack");
        driver->step();
    }
    Node* content() const { return find("Canvas/AchievementView/Scroll/Viewport/Content"); }
    AchieveLeveLitemCtrl* at(size_t position) const {
        return content()->child(position)->getComponent<AchieveLeveLitemCtrl>();
    }
    // Searches by index because positions shift between openings. The result is null when the line
    // is absent, and the helpers below dereference it unchecked, so they need an open list.
    AchieveLeveLitemCtrl* line(int index) const {
        for (auto& child : content()->children())
            if (auto* item = child->getComponent<AchieveLeveLitemCtrl>(); item && item->index == index)
                return item;
        return nullptr;
    }
    // Gives the line indexes from top to bottom. Every child must carry the line component here,
    // whereas line() skips a child without one.
    std::vector<int> order() const {
        std::vector<int> out;
        for (auto& child : content()->children())
            out.push_back(child->getComponent<AchieveLeveLitemCtrl>()->index);
        return out;
    }
    std::string detailOf(int index) const { return line(index)->detail->text(); }
    // The cover is the claim button's first child; it lies over the button while the tier is not
    // reached.
    bool coverShown(int index) const { return line(index)->btnGet->child(0)->activeSelf(); }
    // Both halves matter: the finished mark has to be on and the claim button off, which tells a
    // finished line from one that is merely covered.
    bool finishedShown(int index) const {
        return line(index)->btnGetNo->activeSelf() && !line(index)->btnGet->activeSelf();
    }
    // A player's claim: a tap on the line's claim button, then the coins' flight.
    void claim(int index) {
        tap(line(index)->btnGet);
        // Long enough for the coins to land: the last but one test sees the counter at 0 right
        // after the tap and at 100 after this same wait.
        driver->stepSeconds(0.8f);
    }
    // Replaces the whole stored array under the key with `count` wins, so earlier wins and losses
    // there are gone.
    static void winAll(const char* key, int count) {
        BoolArrayStore::write(key, std::vector<bool>(count, true));
    }
};

TEST_F(AchievementsTest, AFreshProfileShowsTheFirstTierOfEveryLineWithNothingToClaim) {
    open();
    ASSERT_EQ(content()->childCount(), 5u);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4}));
    const std::pair<int, const char*> lines[] = {{0, "Sign in for 1 day in a row (0/1)"},
                                                 {1, "Complete normal level 3 (0/1)"},
                                                 {2, "Complete expert level 1 (0/1)"},
                                                 {3, "Complete all levels (0/111)"},
                                                 {4, "Use 1 hint (0/1)"}};
    for (auto [index, text] : lines) {
        SCOPED_TRACE(text);
        EXPECT_EQ(detailOf(index), text);
        EXPECT_TRUE(coverShown(index));
        EXPECT_FALSE(line(index)->btn_Get->interactable());
        EXPECT_FALSE(line(index)->isreward);
    }
    EXPECT_EQ(line(0)->reward->text(), "50");
    EXPECT_EQ(line(3)->reward->text(), "1500");
    EXPECT_EQ(line(4)->reward->text(), "100");
    // A tap on a covered claim pays nothing.
    tap(line(1)->btnGet);
    // Waits as long as a real claim does, so a payment made by mistake would have arrived before
    // the balance is read.
    driver->stepSeconds(0.8f);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    close();
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_EQ(content()->childCount(), 0u);
}

TEST_F(AchievementsTest, AReachedTierIsListedFirstAndItsClaimPaysOnceAndShowsTheNextTier) {
    // Levels 1 and 2 stay unwon on purpose: the tier asks for level 3 alone and reads 1/1, not
    // 3/3.
    std::vector<bool> won(90, false);
    won[2] = true; // normal level 3
    BoolArrayStore::write("isEasyWin", won);
    open();
    EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(detailOf(1), "Complete normal level 3 (1/1)");
    EXPECT_FALSE(coverShown(1));
    // Counting the events here leaves those of start-up and opening out of the comparison.
    const size_t before = events().size();
    claim(1);
    // Event numbers run on across the lines: the third sign-in tier is 3, the first normal tier 4,
    // the fifth 8, all levels 13, and the hints begin at 14.
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"button", "cliamreward_achievement_4", "0"}}));
    EXPECT_EQ(GameDataManager::instance().coins(), 50);
    // The stored id is the zero-based tier now shown, so one claim takes it from 0 to 1.
    EXPECT_EQ(GameDataManager::instance().NormalId(), 1);
    EXPECT_EQ(detailOf(1), "Complete normal level 9 (0/1)");
    EXPECT_EQ(line(1)->reward->text(), "100");
    EXPECT_TRUE(coverShown(1));
    tap(line(1)->btnGet);
    driver->stepSeconds(0.8f);
    EXPECT_EQ(GameDataManager::instance().coins(), 50) << "the next tier is not reached";
    EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3, 4})) << "a claim does not reorder";
    close();
    open();
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(AchievementsTest, TwelveHintsClaimThreeTiersInARow) {
    // Twelve hints reach the tiers of 1, 3 and 10 but not 30. The shown progress is capped at the
    // target, hence 1/1, 3/3 and 10/10, then 12/30.
    engine::Prefs::instance().setInt("PromptNum", 12);
    open();
    EXPECT_EQ(detailOf(4), "Use 1 hint (1/1)");
    const size_t before = events().size();
    claim(4);
    EXPECT_EQ(detailOf(4), "Use 3 hint (3/3)");
    claim(4);
    EXPECT_EQ(detailOf(4), "Use 10 hint (10/10)");
    claim(4);
    EXPECT_EQ(detailOf(4), "Use 30 hint (12/30)");
    EXPECT_TRUE(coverShown(4));
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"button", "cliamreward_achievement_14", "0"},
                                                       {"button", "cliamreward_achievement_15", "0"},
                                                       {"button", "cliamreward_achievement_16", "0"}}));
    EXPECT_EQ(GameDataManager::instance().coins(), 100 + 500 + 1000);
    EXPECT_EQ(GameDataManager::instance().PromptId(), 3);
}

TEST_F(AchievementsTest, AllLevelsWonPayTheAllLevelsLineOnceAndFinishedLinesGoLast) {
    // The all-levels line adds both arrays: 90 normal and 21 expert wins make 111.
    winAll("isEasyWin", 90);
    winAll("isHardWin", 21);
    auto& prefs = engine::Prefs::instance();
    prefs.setInt("NormalId", 4); // the last normal tier: level 90
    open();
    EXPECT_EQ(detailOf(3), "Complete all levels (111/111)");
    EXPECT_EQ(detailOf(1), "Complete normal level 90 (1/1)");
    claim(3);
    EXPECT_EQ(prefs.getInt("isSumlevelMax", 0), 1);
    EXPECT_TRUE(finishedShown(3));
    // The claim button is hidden by now, so the handler is called directly to prove that it pays
    // nothing itself.
    line(3)->onClickItem(); // a finished line pays nothing more
    driver->stepSeconds(0.8f);
    claim(1);
    // The end of a line is kept in a flag of its own, since the tier id has no further tier to
    // move to.
    EXPECT_EQ(prefs.getInt("isNormalIdMax", 0), 1);
    EXPECT_EQ(prefs.getInt("NormalId", 0), 4) << "the counter stays on the last tier";
    EXPECT_TRUE(finishedShown(1));
    EXPECT_EQ(GameDataManager::instance().coins(), 1500 + 1000);
    EXPECT_TRUE(hasEvent({"button", "cliamreward_achievement_13", "0"}));
    EXPECT_TRUE(hasEvent({"button", "cliamreward_achievement_8", "0"}));
    close();
    open();
    // The expert line's first tier is reached and comes first; the finished lines go last, the
    // one found last from the bottom up at the very bottom.
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 4, 3, 1}));
    EXPECT_TRUE(finishedShown(3));
    EXPECT_TRUE(finishedShown(1));
}

TEST_F(AchievementsTest, TheSignInLineCountsTheCycleAndItsLastTierWaitsForAWholeWeek) {
    auto& gdm = GameDataManager::instance();
    Common::gameStage = GameStage::eEasy;
    gdm.setMaxOpen(1);
    gdm.setSignDay(2);
    open();
    EXPECT_EQ(detailOf(0), "Sign in for 1 day in a row (1/1)") << "a second day still has the first";
    EXPECT_TRUE(line(0)->isreward);
    close();
    // Ends this run so that the week below starts from its own seeds; the stored progress outlives
    // the driver.
    driver.reset();

    // A week of sign-ins, each on its own day through the offer of that day's menu.
    gdm.setSignDay(0);
    gdm.setLastSignedDate("20240516");
    int claimedTiers = 0;
    for (int day = 0; day < 7; ++day) {
        // The clock moves from 1 to 7 June 2024, one day per run, and the seeded last date lies
        // before them all, so each run gets an offer.
        engine::Clock::setNow(engine::Clock::date(2024, 6, 1 + day, 9, 0, 0));
        startAtMenu();
        driver->stepSeconds(2.1f);
        tap("Canvas/SignView/btnGet");
        ASSERT_TRUE(driver->stepUntil([&] { return overlay("SignView") == nullptr; }, 120));
        driver->step();
        // The first two tiers, claimed on the days they are reached.
        if (gdm.signDay() == 1 || gdm.signDay() == 3) {
            open();
            EXPECT_TRUE(line(0)->isreward) << "day " << gdm.signDay();
            claim(0);
            // Counted so that the test fails if the days 1 and 3 are not met and the block above
            // is skipped.
            ++claimedTiers;
            close();
        }
        driver.reset();
    }
    EXPECT_EQ(claimedTiers, 2);
    // The seventh sign-in wraps the day to 0 and adds a cycle, so the 7/7 below comes from the
    // finished cycle, not from the day.
    EXPECT_EQ(gdm.signDay(), 0);
    EXPECT_EQ(gdm.signCycles(), 1);
    open();
    EXPECT_EQ(detailOf(0), "Sign in for 7 day in a row (7/7)");
    EXPECT_EQ(line(0)->reward->text(), "250");
    EXPECT_EQ(order().front(), 0);
    // Earlier claims have already paid coins, so only the difference of 250 is checked.
    const int before = gdm.coins();
    claim(0);
    EXPECT_EQ(gdm.coins(), before + 250);
    EXPECT_TRUE(hasEvent({"button", "cliamreward_achievement_3", "0"}));
    EXPECT_EQ(engine::Prefs::instance().getInt("isDayMax", 0), 1);
    EXPECT_TRUE(finishedShown(0));
    close();
    open();
    EXPECT_EQ(order().back(), 0);
    EXPECT_FALSE(line(0)->isreward);
}

TEST_F(AchievementsTest, SignInTiersReachedEarlierStayClaimableInTheirOrder) {
    // Nine days running, the list never opened: a whole cycle and two days of the next.
    auto& prefs = engine::Prefs::instance();
    // The running day is only 2, yet the tiers of 3 and 7 days count as reached, because one whole
    // cycle covers them all.
    prefs.setInt("signCycles", 1);
    GameDataManager::instance().setSignDay(2);
    open();
    const char* tiers[] = {"Sign in for 1 day in a row (1/1)", "Sign in for 3 day in a row (3/3)",
                           "Sign in for 7 day in a row (7/7)"};
    for (const char* text : tiers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(detailOf(0), text);
        EXPECT_TRUE(line(0)->isreward);
        // Each claim moves the line to the next tier, which the following round reads; the third
        // one finishes it.
        claim(0);
    }
    EXPECT_EQ(GameDataManager::instance().coins(), 50 + 100 + 250);
    EXPECT_EQ(prefs.getInt("isDayMax", 0), 1);
    EXPECT_TRUE(finishedShown(0));
}

TEST_F(AchievementsTest, AClaimStoresItsTierAndCoinsAtOnceAndTheCounterCountsThemWhenTheyLand) {
    engine::Prefs::instance().setInt("PromptNum", 1);
    open();
    // A bare tap instead of claim(), whose wait would run past the moment examined here.
    tap(line(4)->btnGet);
    // Before the coins land: the claim and its coins are in the file, the counter still shows
    // the old balance and the tier has moved on.
    engine::Prefs file(engine::Prefs::instance().path());
    EXPECT_EQ(file.getInt("PromptId"), 1);
    EXPECT_EQ(file.getInt("coins"), 100);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "0");
    EXPECT_EQ(detailOf(4), "Use 3 hint (1/3)");
    driver->stepSeconds(0.8f);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "100");
    // Still 100 after the landing: the coins were credited at the tap and the flight only updates
    // the counter.
    EXPECT_EQ(GameDataManager::instance().coins(), 100);
}

TEST_F(AchievementsTest, BeforeAWholeCycleTheLastSignInTierShowsTheRunningDays) {
    auto& prefs = engine::Prefs::instance();
    // Id 2 is the third and last tier, seven days. With no whole cycle stored, day 5 gives 5/7.
    prefs.setInt("DayId", 2);
    GameDataManager::instance().setSignDay(5);
    open();
    EXPECT_EQ(detailOf(0), "Sign in for 7 day in a row (5/7)");
    EXPECT_FALSE(line(0)->isreward);
    EXPECT_FALSE(line(0)->isrewarded);
    EXPECT_TRUE(coverShown(0));
}

} // namespace
} // namespace flowtest
