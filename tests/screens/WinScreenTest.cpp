// GameWinCtrl: the level advance on each win, the end of a mode, and the normal mode's opening of
// every level on the first next.
#include "e2e/flow/FlowFixture.hpp"

#include "rewards/GameWinCtrl.hpp"

namespace flowtest {
namespace {

// Creates a win screen for a chosen mode and level and checks the current level, the end flag and
// the highest open level. win() sets stage and level before adding GameWinCtrl, since the advance
// has already happened when addComponent() returns. onClickNext() is then tested as a separate
// step.
class WinScreenTest : public FlowFixture {
protected:
    GameWinCtrl* win(GameStage stage, int level) {
        Common::gameStage = stage;
        GameDataManager::instance().setCurLevel2(level);
        Node* n = gm->node()->createChild("WinScreen");
        return n->addComponent<GameWinCtrl>();
    }
};

TEST_F(WinScreenTest, EachWinAdvancesTheLevelExceptTheModesLast) {
    startAtMenu();
    struct Case {
        GameStage stage;
        int won, after;
        bool end;
    };
    // The rows sit on both sides of each mode's end: easy stops at 89 and hard at 20, where the
    // level stays put and isEndLevel is set.
    const Case cases[] = {{GameStage::eEasy, 4, 5, false},
                          {GameStage::eEasy, 88, 89, false},
                          {GameStage::eEasy, 89, 89, true},
                          {GameStage::eHard, 19, 20, false},
                          {GameStage::eHard, 20, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.stage)) + ":" + std::to_string(c.won));
        GameWinCtrl* w = win(c.stage, c.won);
        EXPECT_EQ(GameDataManager::instance().curLevel2(), c.after);
        EXPECT_EQ(w->isEndLevel, c.end);
        w->node()->destroyNow();
    }
}

TEST_F(WinScreenTest, TheFirstNormalNextOpensEveryLevelButAnExpertNextDoesNot) {
    startAtMenu();
    auto& gdm = GameDataManager::instance();
    // Winning 4 already makes the current level 5, so the click reports 5 and must not advance
    // again.
    GameWinCtrl* normal = win(GameStage::eEasy, 4);
    normal->onClickNext();
    EXPECT_TRUE(hasEvent({"button", "Easy_next_lvl_5", "0"}));
    EXPECT_EQ(gdm.maxOpen(), 89);
    EXPECT_EQ(gdm.curLevel2(), 5);
    EXPECT_TRUE(shown("Canvas/GameView/BottomBoard"));

    // The 3 expected below also shows that the easy mode's 89 does not carry over.
    GameWinCtrl* expert = win(GameStage::eHard, 2);
    expert->onClickNext();
    EXPECT_TRUE(hasEvent({"button", "Hard_next_lvl_3", "0"}));
    EXPECT_EQ(gdm.maxOpen(), 3);
}

} // namespace
} // namespace flowtest
