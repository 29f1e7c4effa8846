// The daily sign-in as a player meets it: offered by a new day's menu, claimed plainly or three
// times over after a video, the seventh claim closing the cycle, and nothing stored until the
// coins have landed.
#include "e2e/flow/FlowFixture.hpp"

#include "rewards/SignViewCtrl.hpp"

namespace flowtest {
namespace {

// Runs the whole game through the fixture: a test stores a sign-in state with player(), opens the
// menu, then taps and steps time by hand. The state must be stored before startAtMenu(), because
// the offer is decided as the menu opens. What a claim did is read back from the node tree, the
// recorded events and GameDataManager, which outlives a driver reset and so carries progress from
// one run of the game to the next. The day of these runs is 20240517, the date a finished claim
// stores.
class SignInTest : public FlowFixture {
protected:
    // A player who has reached level index 1 and last signed in on `lastSigned`, `day` claims
    // into the cycle.
    void player(const char* lastSigned, int day) {
        auto& gdm = GameDataManager::instance();
        Common::gameStage = GameStage::eEasy;
        gdm.setMaxOpen(1);
        gdm.setLastSignedDate(lastSigned);
        gdm.setSignDay(day);
    }
    Node* signView() const { return overlay("SignView"); }
    Node* cell(int day) const { return find("Canvas/SignView/Panel/SignBoard/Day" + std::to_string(day)); }
    // Usable only while SignView is up, since the found cell is dereferenced unchecked. A mask
    // marks a day of the cycle that is already claimed.
    bool masked(int day) const { return cell(day)->find("mask")->activeSelf(); }
    void waitUntilGone() {
        // The 120 steps bound the wait, so a view that stays fails the test instead of hanging it.
        // A fatal failure here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(driver->stepUntil([&] { return signView() == nullptr; }, 120)) << "the view never went";
        driver->step();
    }
};

TEST_F(SignInTest, ANewDaysMenuOffersTheFirstDayAndAPlainClaimPaysItWhenTheCoinsLand) {
    player("", 0);
    startAtMenu();
    ASSERT_NE(signView(), nullptr);
    EXPECT_TRUE(shown("Canvas/Mask"));
    EXPECT_EQ(GameDataManager::instance().coinsOneDay(), 1);
    EXPECT_TRUE(engine::Tweens::isTweening(cell(1))) << "today's cell bobs";
    EXPECT_FALSE(engine::Tweens::isTweening(cell(2)));
    for (int d = 1; d <= 7; ++d)
        EXPECT_FALSE(masked(d)) << "day " << d;
    EXPECT_EQ(textOf("Canvas/SignView/Panel/SignBoard/Day1/coin"), "20");
    EXPECT_FALSE(shown("Canvas/SignView/btnGet"));
    // The plain button comes late: still hidden at 1.9 s, shown by 1.9 + 0.2 = 2.1 s. Other tests
    // step 2.1 s before tapping it for the same reason.
    driver->stepSeconds(1.9f);
    EXPECT_FALSE(shown("Canvas/SignView/btnGet"));
    driver->stepSeconds(0.2f);
    ASSERT_TRUE(shown("Canvas/SignView/btnGet"));

    // Remembering the count leaves out the events of opening the menu, so the comparison sees the
    // tap's alone.
    const size_t before = events().size();
    tap("Canvas/SignView/btnGet");
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"button", "sign_Day_1", "0"}}));
    EXPECT_TRUE(masked(1));
    auto& gdm = GameDataManager::instance();
    EXPECT_EQ(gdm.lastSignedDate(), "") << "nothing is stored before the coins land";
    EXPECT_EQ(gdm.signDay(), 0);
    waitUntilGone();
    EXPECT_EQ(gdm.coins(), 20);
    EXPECT_EQ(gdm.lastSignedDate(), "20240517");
    EXPECT_EQ(gdm.signDay(), 1);
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_TRUE(shown("Canvas/MainMenu"));

    // The same day's menu makes no second offer.
    gm->showGameView();
    // Leaving for the game and coming back opens the menu afresh, now with today's date stored.
    gm->showMainmenuView();
    EXPECT_EQ(signView(), nullptr);
}

TEST_F(SignInTest, ATripleClaimPaysThreeTimesTheDayAfterTheVideoAndAFailedOnePaysNothing) {
    // Two days are claimed and the last was a week ago, so the third cell is today's.
    player("20240510", 2);
    startAtMenu();
    ASSERT_NE(signView(), nullptr);
    EXPECT_TRUE(masked(1));
    EXPECT_TRUE(masked(2));
    EXPECT_FALSE(masked(3));
    EXPECT_TRUE(engine::Tweens::isTweening(cell(3))) << "a missed week does not reset the cycle";

    host->video = FlowHost::Video::Fail;
    tap("Canvas/SignView/BtnTriple");
    driver->step(3);
    EXPECT_EQ(overlay("FlyingCoins"), nullptr);
    EXPECT_NE(signView(), nullptr);
    EXPECT_FALSE(masked(3));
    // After a failed video the button must work again, or the player could not retry for the
    // triple.
    EXPECT_TRUE(find("Canvas/SignView/BtnTriple")->getComponent<engine::Button>()->interactable());

    host->video = FlowHost::Video::Watch;
    const size_t before = events().size();
    tap("Canvas/SignView/BtnTriple");
    // The host answers on a later frame; the claim starts then.
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"video", "signTriple_Day_3_start", "1"}}));
    driver->step();
    EXPECT_EQ(eventsSince(before).back(), (Event{"video", "signTriple_Day_3_success", "2"}));
    EXPECT_TRUE(masked(3));
    EXPECT_FALSE(find("Canvas/SignView/BtnTriple")->getComponent<engine::Button>()->interactable());
    // The plain claim shows up meanwhile but pays nothing more.
    driver->stepSeconds(0.3f);
    // Calling the handler directly gets past whatever the button itself would block, so the claim
    // already under way has to refuse the second one.
    auto* ctrl = signView()->getComponent<SignViewCtrl>();
    ctrl->onClickGet(nullptr);
    waitUntilGone();
    // An extra second gives coins from a second claim time to land and spoil the total.
    driver->stepSeconds(1.f);
    auto& gdm = GameDataManager::instance();
    // Day three is worth 40, so the triple pays 120; a plain claim let through would make it 160.
    EXPECT_EQ(gdm.coins(), 3 * 40);
    EXPECT_EQ(gdm.signDay(), 3);
    EXPECT_EQ(gdm.lastSignedDate(), "20240517");
}

TEST_F(SignInTest, TheSeventhClaimClosesTheCycleAndTheNextDayStartsAtTheFirstCell) {
    player("20240516", 6);
    startAtMenu();
    ASSERT_NE(signView(), nullptr);
    for (int d = 1; d <= 6; ++d)
        EXPECT_TRUE(masked(d)) << "day " << d;
    EXPECT_TRUE(engine::Tweens::isTweening(cell(7)));
    driver->stepSeconds(2.1f);
    const size_t before = events().size();
    tap("Canvas/SignView/btnGet");
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"button", "sign_Day_7", "0"}}));
    waitUntilGone();
    auto& gdm = GameDataManager::instance();
    EXPECT_EQ(gdm.coins(), 150);
    // The seventh claim stores 0 instead of 7 and counts one cycle, which is why no cell is masked
    // the next day.
    EXPECT_EQ(gdm.signDay(), 0);
    EXPECT_EQ(gdm.signCycles(), 1);

    // The running game is ended before the clock moves, so the second menu starts from stored data
    // alone.
    driver.reset();
    engine::Clock::setNow(engine::Clock::date(2024, 5, 18, 9, 0, 0));
    startAtMenu();
    ASSERT_NE(signView(), nullptr);
    EXPECT_TRUE(engine::Tweens::isTweening(cell(1)));
    for (int d = 1; d <= 7; ++d)
        EXPECT_FALSE(masked(d)) << "day " << d;
}

TEST_F(SignInTest, AGameQuitBeforeTheCoinsLandOffersTheSameDayAgain) {
    player("20240516", 1);
    startAtMenu();
    driver->stepSeconds(2.1f);
    tap("Canvas/SignView/btnGet");
    // Long enough for the coins to be flying, too short for them to land; the assertion below
    // guards that window.
    driver->stepSeconds(0.3f);
    ASSERT_NE(overlay("FlyingCoins"), nullptr);
    driver.reset(); // the game ends with the coins in the air

    auto& gdm = GameDataManager::instance();
    // Coins, day and date must all be unchanged: storing any of them early would lose the reward
    // or pay it twice.
    EXPECT_EQ(gdm.coins(), 0);
    EXPECT_EQ(gdm.signDay(), 1);
    EXPECT_EQ(gdm.lastSignedDate(), "20240516");
    startAtMenu();
    ASSERT_NE(signView(), nullptr);
    EXPECT_TRUE(masked(1));
    EXPECT_FALSE(masked(2));
    EXPECT_TRUE(engine::Tweens::isTweening(cell(2)));
}

} // namespace
} // namespace flowtest
