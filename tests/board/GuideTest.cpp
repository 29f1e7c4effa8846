// The first-play guide: the hand from the tray to the outlined target, one piece at a time, the
// guide's end, who never sees it, and what a rebuild or a hint in the middle of it does.
#include "BoardFixture.hpp"

#include "engine/tween/Tweens.hpp"

namespace boardtest {
namespace {

class GuideTest : public BoardFixture {
protected:
    void play() {
        useLevels({rowsLevel(3)});
        startGame();
        playLevel(GameStage::eEasy, 0);
    }
    Node* guideView() const { return board->node()->find("GuideView"); }
    size_t bannerCalls(bool show) const {
        size_t n = 0;
        for (auto& call : host->callsOf("showBannerAd"))
            if (!call.args.empty())
                if (auto* b = std::get_if<bool>(&call.args[0]))
                    n += *b == show;
        return n;
    }
    // Whether the outline covers the cells of the piece's solution.
    bool outlines(Node* outline, const TileGroupCtrl* g) const {
        engine::Rect r = driver->screenRect(outline);
        for (TileCtrl* t : g->tiles())
            if (!t->isBlank && !r.contains(cellScreen(g->resultRow + t->row, g->resultCol + t->col)))
                return false;
        return true;
    }
};

TEST_F(GuideTest, HandMovesFromTheGuidesSlotToItsOutlinedTarget) {
    play();
    EXPECT_EQ(bannerCalls(false), 1u);
    Node* g1 = board->playBoard->find("Group1");
    Node* g2 = board->playBoard->find("Group2");
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    // Above the board tiles, below the pieces placed later.
    EXPECT_GE(g1->siblingIndex(), board->_tileShadowSiblingIndex);
    EXPECT_TRUE(outlines(g1, pieceOfSlot(0)));
    EXPECT_TRUE(outlines(g2, pieceOfSlot(1)));

    EXPECT_FALSE(guideView()->activeSelf());
    // The step shows a tenth of a second after the level starts; the hand starts at the slot.
    ASSERT_TRUE(driver->stepUntil([&] { return guideView()->activeSelf(); }, 10));
    EXPECT_EQ(guideView()->siblingIndex(), 2);
    Node* hand = guideView()->find("Hand");
    EXPECT_EQ(board->handTF, hand);
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_TRUE(g1->activeSelf());
    Vec2 start = screenOf(slot(0));
    EXPECT_NEAR(screenOf(hand).x, start.x, 1.f);
    EXPECT_NEAR(screenOf(hand).y, start.y - 5.f, 1.f);
    EXPECT_TRUE(engine::Tweens::isTweening(hand));
    driver->stepSeconds(1.5f);
    Vec2 end = screenOf(g1);
    EXPECT_NEAR(screenOf(hand).x, end.x, 1.f);
    EXPECT_NEAR(screenOf(hand).y, end.y - 10.f, 1.f);
    // A rest at the target, then back to the tray...
    driver->stepSeconds(1.9f);
    EXPECT_NEAR(screenOf(hand).x, start.x, 3.f);
    EXPECT_NEAR(screenOf(hand).y, start.y - 10.f, 3.f);
    // ...and round again from the first position.
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(engine::Tweens::isTweening(hand));
    EXPECT_LT(std::fabs(screenOf(hand).y - (start.y - 5.f)), std::fabs(end.y - start.y) * 0.2f);
}

TEST_F(GuideTest, LiftingThePieceHidesTheHandAndTheGuideEndsAfterTwoPieces) {
    play();
    driver->stepSeconds(0.2f);
    Node* hand = board->handTF;
    ASSERT_TRUE(lift(0));
    dragPointer(screenOf(slot(0)) + Vec2(0.f, 40.f), 1);
    EXPECT_FALSE(hand->activeSelf());
    driver->release(engine::Input::pointerPosition());
    driver->step();
    // A failed drop shows the same step again.
    EXPECT_EQ(board->guideIndex, 0);
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(hand->activeSelf());

    ASSERT_TRUE(solve(0));
    EXPECT_EQ(board->guideIndex, 1);
    ASSERT_TRUE(driver->stepUntil([&] { return hand->activeSelf(); }, 10));
    EXPECT_TRUE(board->playBoard->find("Group2")->activeSelf());
    Vec2 start = screenOf(slot(1));
    EXPECT_NEAR(screenOf(hand).x, start.x, 1.f);
    EXPECT_NEAR(screenOf(hand).y, start.y - 5.f, 1.f);
    ASSERT_TRUE(solve(1));
    EXPECT_EQ(board->guideIndex, 2);
    EXPECT_FALSE(GameDataManager::instance().isGuided());
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(GameDataManager::instance().isGuided());
    EXPECT_EQ(guideView(), nullptr);
    EXPECT_EQ(board->handTF, nullptr);
    EXPECT_EQ(bannerCalls(true), 1u);
    // The last piece may go anywhere it fits now.
    ASSERT_TRUE(solve(2));
    EXPECT_EQ(Common::gState, GameState::ePause);
}

TEST_F(GuideTest, OutlineCoversExactlyTheGuidePiecesCellsAndGoesWithTheGuide) {
    // The first piece is an L whose bounding box holds a cell of the second piece.
    TestLevel level;
    level.rows = {"111", "111"};
    level.pieces = {{0, 0, "111,110"}, {1, 2, "100"}};
    useLevels({level});
    startGame();
    playLevel(GameStage::eEasy, 0);
    ASSERT_TRUE(driver->stepUntil([&] { return guideView()->activeSelf(); }, 10));
    Node* g1 = board->playBoard->find("Group1");
    Node* g2 = board->playBoard->find("Group2");
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    EXPECT_TRUE(g1->activeInHierarchy());
    EXPECT_FALSE(g2->activeInHierarchy()) << "only the current step is outlined";

    // What the outline draws, on screen.
    auto drawn = [&](Node* outline) {
        std::vector<engine::Rect> out;
        for (auto* image : outline->getComponentsInChildren<engine::Image>())
            if (image->enabled())
                out.push_back(driver->screenRect(image->node()));
        return out;
    };
    auto cellRect = [&](int r, int c) {
        Node* tile = nullptr;
        for (TileCtrl* t : boardTiles())
            if (t->row == r && t->col == c)
                tile = t->node();
        return driver->screenRect(tile);
    };
    auto overlaps = [](const engine::Rect& a, const engine::Rect& b) {
        const float m = 0.5f; // a shared edge is no overlap
        return a.x + m < b.x + b.width && b.x + m < a.x + a.width && a.y + m < b.y + b.height &&
               b.y + m < a.y + a.height;
    };
    const std::vector<engine::Rect> parts = drawn(g1);
    ASSERT_FALSE(parts.empty());
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        const Vec2 centre = cellRect(r, c).center();
        bool covered = false;
        for (auto& p : parts)
            covered = covered || p.contains(centre);
        EXPECT_TRUE(covered) << "cell " << r << "," << c << " of the piece is not outlined";
    }
    for (auto& p : parts)
        EXPECT_FALSE(overlaps(p, cellRect(1, 2))) << "the outline reaches into the next piece's cell";

    ASSERT_TRUE(solve(0));
    ASSERT_TRUE(driver->stepUntil([&] { return board->handTF && board->handTF->activeSelf(); }, 10));
    EXPECT_FALSE(g1->activeInHierarchy());
    EXPECT_TRUE(g2->activeInHierarchy());
    ASSERT_TRUE(solve(1));
    driver->stepSeconds(0.2f);
    ASSERT_TRUE(GameDataManager::instance().isGuided());
    driver->step();
    EXPECT_EQ(board->playBoard->find("Group1"), nullptr);
    EXPECT_EQ(board->playBoard->find("Group2"), nullptr);
}

TEST_F(GuideTest, PlayerWhoOpenedASecondLevelNeverSeesIt) {
    useLevels({rowsLevel(3)});
    startGame();
    GameDataManager::instance().setMaxOpen(1);
    playLevel(GameStage::eEasy, 0);
    EXPECT_TRUE(GameDataManager::instance().isGuided());
    driver->stepSeconds(0.3f);
    EXPECT_FALSE(guideView()->activeSelf());
    EXPECT_EQ(board->playBoard->find("Group1"), nullptr);
    EXPECT_EQ(bannerCalls(false), 0u);
}

TEST_F(GuideTest, ExpertModeAndTheDailyChallengeNeverStartIt) {
    useLevels({rowsLevel(3)}, {rowsLevel(3)});
    startGame();
    playLevel(GameStage::eHard, 0);
    driver->stepSeconds(0.3f);
    EXPECT_FALSE(guideView()->activeSelf());
    EXPECT_FALSE(GameDataManager::instance().isGuided());

    engine::Prefs::instance().setInt("continueChallenge", 1);
    engine::Prefs::instance().setString("saveChallengeGameStage", "easy");
    engine::Prefs::instance().setInt("saveChallengeLevel", 0);
    GameDataManager::instance().isStartChallenge = true;
    gm->showGameView();
    driver->stepSeconds(0.3f);
    EXPECT_EQ(Common::gameStage, GameStage::eEasy);
    EXPECT_FALSE(guideView()->activeSelf());
    EXPECT_FALSE(GameDataManager::instance().isGuided());
    // Outside the guide any piece can be lifted in the challenge.
    EXPECT_TRUE(lift(2));
}

TEST_F(GuideTest, DropsInTheDailyChallengeLeaveTheGuideAtItsFirstStep) {
    // A new player may open the daily challenge before the first level; a normal-mode challenge
    // must not use up the guide's steps.
    useLevels({rowsLevel(3)});
    startGame();
    engine::Prefs::instance().setInt("continueChallenge", 1);
    engine::Prefs::instance().setString("saveChallengeGameStage", "easy");
    engine::Prefs::instance().setInt("saveChallengeLevel", 0);
    GameDataManager::instance().isStartChallenge = true;
    gm->showGameView();
    driver->step(2);
    ASSERT_EQ(Common::gameStage, GameStage::eEasy);
    ASSERT_TRUE(solve(0));
    ASSERT_TRUE(solve(1));
    EXPECT_EQ(board->guideIndex, 0);

    GameDataManager::instance().isStartChallenge = false;
    playLevel(GameStage::eEasy, 0);
    ASSERT_TRUE(driver->stepUntil([&] { return guideView() && guideView()->activeSelf(); }, 10));
    EXPECT_FALSE(GameDataManager::instance().isGuided());
    Vec2 start = screenOf(slot(0));
    EXPECT_NEAR(screenOf(board->handTF).x, start.x, 1.f);
    ASSERT_TRUE(solve(0));
    EXPECT_EQ(board->guideIndex, 1);
}

TEST_F(GuideTest, HintDuringTheGuideTakesTheGuidesStep) {
    play();
    GameDataManager::instance().setCoins(100);
    driver->stepSeconds(0.2f);
    tap(hintButton());
    driver->stepSeconds(0.8f);
    EXPECT_FALSE(slot(0)->activeSelf());
    EXPECT_EQ(board->guideIndex, 1);
    // The next piece of the guide can be placed.
    ASSERT_TRUE(solve(1));
    EXPECT_FALSE(slot(1)->activeSelf());
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(GameDataManager::instance().isGuided());
}

TEST_F(GuideTest, RetryInTheMiddleKeepsTheGuideWorkingWithoutItsOutlines) {
    play();
    driver->stepSeconds(0.2f);
    ASSERT_TRUE(solve(0));
    driver->stepSeconds(0.2f);
    tap(retryButton());
    EXPECT_EQ(board->playBoard->find("Group1"), nullptr);
    gm->showGameView(); // back to the level, as from the menu
    EXPECT_EQ(board->playBoard->find("Group1"), nullptr);
    driver->stepSeconds(0.2f);
    // The hand points at the cells of the guide's piece.
    EXPECT_EQ(board->guideIndex, 1);
    Node* hand = board->handTF;
    ASSERT_NE(hand, nullptr);
    driver->stepSeconds(1.5f);
    Vec2 target = (cellScreen(1, 0) + cellScreen(1, 2)) * 0.5f;
    EXPECT_NEAR(screenOf(hand).x, target.x, 1.f);
    EXPECT_NEAR(screenOf(hand).y, target.y - 10.f, 1.f);
    ASSERT_TRUE(solve(1));
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(GameDataManager::instance().isGuided());
    ASSERT_TRUE(solve(0));
    ASSERT_TRUE(solve(2));
    EXPECT_EQ(Common::gState, GameState::ePause);
}

} // namespace
} // namespace boardtest
