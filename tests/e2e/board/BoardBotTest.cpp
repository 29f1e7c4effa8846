// The board bot: plays every shipped level as a player would. For each piece it finds the tray
// slot on screen (swiping the tray when the slot is out of view), presses, drags until the
// piece's tiles lie over their solution cells as read from the board on screen, lets go, and
// steps on; after the last piece it waits for the win view.
#include "../../board/BoardFixture.hpp"

#include <sstream>

namespace boardtest {
namespace {

class BoardBot : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        useShippedLevels();
    }

    std::string where(GameStage stage, int level) const {
        std::ostringstream out;
        out << (stage == GameStage::eEasy ? "normal" : "expert") << " level index " << level;
        return out.str();
    }

    std::optional<size_t> firstInTray() const {
        for (size_t k = 0; k < board->_tileGroupArray.size(); ++k)
            if (inTray(k))
                return k;
        return std::nullopt;
    }

    // Drags every piece left in the tray home, in tray order, and checks the win and the win view.
    void finish(GameStage stage, int level) {
        const std::string at = where(stage, level);
        const size_t pieces = board->_tileGroupArray.size();
        for (size_t round = 0; round < pieces; ++round) {
            auto k = firstInTray();
            if (!k)
                break;
            ASSERT_TRUE(solve(*k)) << at << ": could not lift the piece of slot " << *k;
            ASSERT_FALSE(slot(*k)->activeSelf()) << at << ": the piece of slot " << *k << " did not settle";
            // The guide shows its next step a tenth of a second after a drop.
            driver->stepSeconds(0.12f);
        }
        ASSERT_FALSE(firstInTray().has_value()) << at << ": pieces left in the tray";
        ASSERT_EQ(Common::gState, GameState::ePause) << at << ": not won";
        EXPECT_TRUE(board->fireworkObj->activeSelf()) << at;
        auto wins = stage == GameStage::eEasy ? GameDataManager::instance().isEasyWin()
                                              : GameDataManager::instance().isHardWin();
        EXPECT_TRUE(wins.at(static_cast<size_t>(level))) << at;
        ASSERT_TRUE(driver->stepUntil([&] { return gm->mask->activeSelf(); }, 90)) << at << ": no win view";
    }

    void play(GameStage stage, int level) {
        playLevel(stage, level);
        ASSERT_FALSE(board->levelRejected()) << where(stage, level) << " was not built";
        ASSERT_FALSE(board->_tileGroupArray.empty()) << where(stage, level);
        finish(stage, level);
    }
};

TEST_F(BoardBot, WinsEveryNormalLevelOnceTheGuideIsDone) {
    startGame();
    setGuided(true);
    for (int level = 0; level < Common::SUM_LEVEL_ARRAY[0]; ++level) {
        play(GameStage::eEasy, level);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(BoardBot, WinsEveryNormalLevelOnATallPhone) {
    startGame(1080, 2340);
    setGuided(true);
    for (int level = 0; level < Common::SUM_LEVEL_ARRAY[0]; ++level) {
        play(GameStage::eEasy, level);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(BoardBot, WinsEveryExpertLevel) {
    startGame();
    setGuided(true);
    for (int level = 0; level < Common::SUM_LEVEL_ARRAY[1]; ++level) {
        play(GameStage::eHard, level);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(BoardBot, WinsEveryExpertLevelOnATallPhone) {
    startGame(1080, 2340);
    setGuided(true);
    for (int level = 0; level < Common::SUM_LEVEL_ARRAY[1]; ++level) {
        play(GameStage::eHard, level);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(BoardBot, WinsTheFirstLevelThroughTheGuide) {
    startGame();
    ASSERT_FALSE(GameDataManager::instance().isGuided());
    playLevel(GameStage::eEasy, 0);
    driver->stepSeconds(0.12f);
    Node* hand = board->handTF;
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->activeSelf());
    // Only the guide's piece lifts, and it lands only on its outline.
    EXPECT_FALSE(lift(1));
    driver->release(screenOf(slot(1)));
    driver->step();
    ASSERT_GE(board->_tileGroupArray.size(), 2u);
    for (size_t step = 0; step < 2; ++step) {
        ASSERT_EQ(board->guideIndex, static_cast<int>(step));
        ASSERT_TRUE(solve(step));
        ASSERT_FALSE(slot(step)->activeSelf());
        driver->stepSeconds(0.12f);
    }
    EXPECT_TRUE(GameDataManager::instance().isGuided());
    EXPECT_EQ(board->node()->find("GuideView"), nullptr);
    finish(GameStage::eEasy, 0);
}

// A level whose player drops a piece where it does not fit, covers a placed piece with another
// one, retries, and then takes one hint for coins and one for a video before finishing.
TEST_F(BoardBot, WrongDropOverlapAndBothKindsOfHintOnOneLevel) {
    startGame();
    setGuided(true);
    int level = -1;
    for (int i = 0; i < Common::SUM_LEVEL_ARRAY[0] && level < 0; ++i) {
        Common::gameStage = GameStage::eEasy;
        auto tiles = GameDataManager::instance().getTilesByLevel(i);
        if (!Common::isInGeniusLevelArray(i) && tiles && tiles->size() >= 5)
            level = i;
    }
    ASSERT_GE(level, 0) << "no plain level with five pieces";
    playLevel(GameStage::eEasy, level);
    const size_t pieces = board->_tileGroupArray.size();

    // A drop well off the board: the piece goes back into its slot.
    ASSERT_TRUE(dropAt(0, -6, -6));
    EXPECT_TRUE(inTray(0));
    EXPECT_EQ(pieceNode(0)->localPosition(), Vec3(0.f));

    // Place one piece, then find another piece and a place for it that covers part of the first.
    ASSERT_TRUE(solve(0));
    ASSERT_FALSE(slot(0)->activeSelf());
    bool overlapped = false;
    for (size_t k = 1; k < pieces && !overlapped; ++k) {
        TileGroupCtrl* g = pieceOfSlot(k);
        for (int r = -3; r < rows() + 3 && !overlapped; ++r)
            for (int c = -3; c < cols() + 3 && !overlapped; ++c) {
                bool fits = true, covers = false;
                for (TileCtrl* t : g->tiles()) {
                    if (t->isBlank)
                        continue;
                    int rr = r + t->row, cc = c + t->col;
                    if (rr < 0 || cc < 0 || rr >= rows() || cc >= cols() ||
                        (cell(rr, cc) != 1 && cell(rr, cc) != 3)) {
                        fits = false;
                        break;
                    }
                    covers = covers || cell(rr, cc) == 3;
                }
                if (!fits || !covers)
                    continue;
                ASSERT_TRUE(dropAt(k, r, c));
                EXPECT_TRUE(inTray(0)) << "the covered piece went back";
                EXPECT_FALSE(slot(k)->activeSelf());
                overlapped = true;
            }
    }
    ASSERT_TRUE(overlapped) << "no overlapping drop found";

    tap(retryButton());
    for (size_t k = 0; k < pieces; ++k)
        ASSERT_TRUE(inTray(k));

    // A hint for coins...
    GameDataManager::instance().setCoins(100);
    gm->updateHintBtnState();
    tap(hintButton());
    driver->stepSeconds(0.8f);
    EXPECT_FALSE(slot(0)->activeSelf());
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    // ...and one for a video, answered by the host on a later frame.
    tap(hintButton());
    EXPECT_EQ(host->callsOf("showRewardedVideoAd").size(), 1u);
    driver->step(20);
    EXPECT_TRUE(inTray(1));
    hostSays("Callback_RewardAd");
    driver->stepSeconds(0.8f);
    EXPECT_FALSE(slot(1)->activeSelf());
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    finish(GameStage::eEasy, level);
}

} // namespace
} // namespace boardtest
