// MainMenuCtrl: the sign-in offer, the once-only move of its buttons, the achievements entry and
// the picture-piece entry, whose mode has no levels.
#include "e2e/flow/FlowFixture.hpp"

#include "screens/MainMenuCtrl.hpp"

namespace flowtest {
namespace {

// The menu decides on its offer and button places as it is shown, so each case prepares its dates,
// levels and flags before startAtMenu.
class MainMenuTest : public FlowFixture {};

TEST_F(MainMenuTest, TheSignInOfferNeedsANewDateAndLevelIndexOneReached) {
    struct Case {
        const char* what;
        int maxOpen;
        const char* lastSigned;
        bool offered;
    };
    const Case cases[] = {{"fresh install", 0, "", false},
                          {"new date, level index 1 reached", 1, "20240516", true},
                          {"signed today", 5, "20240517", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& gdm = GameDataManager::instance();
        // The mode is a global that outlives each pass, so it is set again before the progress
        // values are written.
        Common::gameStage = GameStage::eEasy;
        gdm.setMaxOpen(c.maxOpen);
        gdm.setLastSignedDate(c.lastSigned);
        // Four differs from the 1 that an offer sets, so the check can tell a restarted count from
        // one left alone.
        gdm.setCoinsOneDay(4);
        startAtMenu();
        EXPECT_EQ(gdm.coinsOneDay(), c.offered ? 1 : 4);
        Node* sign = overlay("SignView");
        EXPECT_EQ(sign != nullptr, c.offered);
        if (sign) {
            EXPECT_EQ(sign->siblingIndex(), GameManager::kOverlaySiblingIndex);
        }
        EXPECT_EQ(shown("Canvas/Mask"), c.offered);
        driver.reset();
    }
    // Ties the dates in the table to the test's clock: "20240517" counts as signed today only
    // while this holds.
    EXPECT_EQ(MainMenuCtrl::todayText(), "20240517");
}

TEST_F(MainMenuTest, TheButtonsMoveRoundOnceAndStayWhenTheMenuComesBack) {
    engine::Prefs::instance().setInt("JudgeDay", kTodayDate);
    engine::Prefs::instance().setInt("isChallengeSuccess", 1);
    startAtMenu();
    // Taken after the first showing, when the move is already done; a second move on the way back
    // would shift these positions.
    const Vec3 challenge = find("Canvas/MainMenu/BtnChallenge")->position();
    const Vec3 play = find("Canvas/MainMenu/BtnPlay")->position();
    EXPECT_TRUE(shown("Canvas/MainMenu/BtnChallenge/Done"));
    tap("Canvas/MainMenu/BtnPlay");
    gm->showMainmenuView();
    EXPECT_EQ(find("Canvas/MainMenu/BtnChallenge")->position(), challenge);
    EXPECT_EQ(find("Canvas/MainMenu/BtnPlay")->position(), play);
}

TEST_F(MainMenuTest, TheAchievementsEntryOpensItsViewAndThePicturePieceModeStaysOnTheMenu) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnAchieve");
    EXPECT_FALSE(shown("Canvas/MainMenu"));
    EXPECT_TRUE(shown("Canvas/Mask"));
    EXPECT_TRUE(shown("Canvas/AchievementView"));
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(hasEvent({"button", "home_click_Achievement", "0"}));
    tap("Canvas/AchievementView/BtnBack");
    EXPECT_TRUE(shown("Canvas/MainMenu"));

    // Called directly, without a tap. The toast list was empty above, so a size of 1 means this
    // call added exactly one.
    find("Canvas/MainMenu")->getComponent<MainMenuCtrl>()->onClickQiQiaoBan();
    EXPECT_EQ(Common::gameStage, GameStage::eEasy);
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_EQ(toasts().size(), 1u);
    // Should anything still reach the game view in that mode, it goes back to the menu.
    tap("Canvas/MainMenu/BtnPlay");
    // Set by hand once play has begun, because the menu entry itself leaves the mode at normal.
    // showGameView then has to restore both the menu and the mode.
    Common::gameStage = GameStage::eQiQiaoBan;
    gm->showGameView();
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_EQ(Common::gameStage, GameStage::eEasy);
}

} // namespace
} // namespace flowtest
