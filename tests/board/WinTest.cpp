// The win: the test after every placement, the stored win list, the event, the pause, the
// fireworks, the 84-frame light sweep and the win view.
#include "BoardFixture.hpp"

#include "progress/BoolArrayStore.hpp"

namespace boardtest {
namespace {

// This index counts from zero, while the event names count levels from one, so a win at index 23
// is reported under "24", which is what kN holds.
constexpr int kPlain = 23;
const std::string kN = std::to_string(kPlain + 1);

// Puts the given level at the wanted index and fills the places before it with one-piece levels:
// index 23 gives 24 levels, of which 0 to 22 are filler. The index must not be negative, because
// it is cast to an unsigned size.
std::vector<TestLevel> withLevelAt(int index, TestLevel level) {
    std::vector<TestLevel> levels(static_cast<size_t>(index) + 1, rowsLevel(1));
    levels[static_cast<size_t>(index)] = std::move(level);
    return levels;
}

class WinTest : public BoardFixture {
protected:
    // Drags the last piece home and returns when the frame of its release has run.
    void placeLast(size_t k) {
        TileGroupCtrl* g = pieceOfSlot(k);
        ASSERT_TRUE(lift(k));
        dragPointer(screenOf(slot(k)) + Vec2(0.f, 40.f), 1);
        Vec2 target = pointerFor(k, g->resultRow, g->resultCol);
        dragPointer(target, 3);
        // One frame follows the release and no more, so a caller sees the state of the very frame
        // that handles the drop. The frame counts in the tests below start from it.
        driver->release(target);
        driver->step();
    }
    // Reads the sweep's position from the loaded material itself. The value lives there and not in
    // the board, so a test that needs a known start has to set it first.
    float light() const {
        return engine::Resources::loadMaterial("materials/LightSweep")->getFloat("_LightPosition");
    }
    bool winViewShown() const { return gm->mask->activeSelf(); }
};

TEST_F(WinTest, LastPieceWinsAndTheWinViewOpensAtTheEndOfThe84thFrame) {
    useLevels(withLevelAt(kPlain, rowsLevel(2)));
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, kPlain);
    ASSERT_TRUE(solve(0));
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_FALSE(board->fireworkObj->activeSelf());
    // From zero, each frame of the sweep adds 0.012, so the value read after the first frame is
    // exactly one step.
    engine::Resources::loadMaterial("materials/LightSweep")->setFloat("_LightPosition", 0.f);

    placeLast(1);
    // Frame 1: the piece settles, the win is stored and reported, and the sweep's first step runs.
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_TRUE(board->fireworkObj->activeSelf());
    EXPECT_TRUE(GameDataManager::instance().isEasyWin().at(kPlain));
    EXPECT_TRUE(hasEvent("normal", "Easy_gamewin_lvl_" + kN, "0"));
    EXPECT_FLOAT_EQ(light(), 0.012f);
    EXPECT_FALSE(winViewShown());
    auto plays = audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play);
    // The size is asserted first because the index size() - 2 would wrap round on a shorter list.
    // The last two requests must be the put sound and then the win sound, on different channels.
    ASSERT_GE(plays.size(), 2u);
    EXPECT_EQ(plays[plays.size() - 2].clip, "sounds/put");
    EXPECT_EQ(plays.back().clip, "sounds/win");
    EXPECT_NE(plays[plays.size() - 2].channel, plays.back().channel);

    // These are frames 2 to 83: 83 × 0.012 = 0.996, still below 1. The next step is the 84th and
    // reaches 1.008, the first value past 1, and the win view opens in that same frame.
    driver->step(82);
    EXPECT_FALSE(winViewShown());
    EXPECT_LT(light(), 1.f);
    driver->step();
    EXPECT_TRUE(winViewShown());
    EXPECT_NEAR(light(), 1.008f, 1e-4f);
    EXPECT_FALSE(host->callsOf("showInterstitialAd").empty());
}

TEST_F(WinTest, TheWinAndTheNextLevelReachTheFileTogetherBeforeTheWinScreen) {
    useLevels(withLevelAt(kPlain, rowsLevel(2)));
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, kPlain);
    ASSERT_TRUE(solve(0));
    placeLast(1);
    EXPECT_FALSE(winViewShown()) << "the light still sweeps";
    // A game ended now keeps both or neither: both are in the file already.
    engine::Prefs file(engine::Prefs::instance().path());
    // The values are checked while the sweep still runs, so they can't come from anything the win
    // view does later. Level 23 was won, so the stored current level is already 24.
    EXPECT_EQ(file.getInt("hardlevel"), kPlain + 1);
    EXPECT_TRUE(BoolArrayStore::read("isEasyWin").at(kPlain));
    // Ninety frames go past the end of the 84-frame sweep, so the win view has opened. If opening
    // it advanced the level as well, the current level would be 25 here.
    driver->step(90);
    ASSERT_TRUE(winViewShown());
    EXPECT_EQ(GameDataManager::instance().curLevel2(), kPlain + 1) << "moved on once, not twice";
}

TEST_F(WinTest, WhileTheLightSweepsTheBoardAndItsButtonsDoNothing) {
    useLevels(withLevelAt(kPlain, rowsLevel(2)));
    startGame();
    setGuided(true);
    // Coins are plentiful, so an unchanged balance at the end can't be put down to a hint the
    // player could not pay for.
    GameDataManager::instance().setCoins(500);
    playLevel(GameStage::eEasy, kPlain);
    ASSERT_TRUE(solve(0));
    size_t placed = 0;
    placeLast(1);
    (void)placed;
    // Counted after the win, so the win's own events are left out and any further event must come
    // from the taps or the press.
    auto before = events().size();
    tap(hintButton());
    tap(retryButton());
    Node* piece = pieceNode(1);
    driver->press(screenOf(piece));
    driver->stepSeconds(0.2f);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    driver->release(screenOf(piece));
    driver->step();
    EXPECT_EQ(events().size(), before);
    EXPECT_EQ(GameDataManager::instance().coins(), 500);
    // Retry puts placed pieces back in the tray, so two slots that are still empty show that the
    // tap on it had no effect.
    EXPECT_FALSE(slot(0)->activeSelf());
    EXPECT_FALSE(slot(1)->activeSelf());
}

// A level with a picture has no light sweep to wait for: the single frame that placeLast runs
// after the release is enough to show the win view, where a plain level needs 84.
TEST_F(WinTest, PictureLevelOpensTheWinViewInTheFrameTheLastPieceSettles) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(1);
    useLevels(levels);
    writePicture(2, 1, 3, 3);
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, 1);
    placeLast(0);
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_TRUE(winViewShown());
}

TEST_F(WinTest, DailyChallengeWinMarksNoLevelOfItsMode) {
    // Only the expert level at index 3 has two pieces. The piece count checked below therefore
    // proves that the challenge level was loaded, and not the mode's current level.
    useLevels({rowsLevel(1)}, {rowsLevel(1), rowsLevel(1), rowsLevel(1), rowsLevel(2)});
    engine::Prefs::instance().setInt("continueChallenge", 1);
    engine::Prefs::instance().setString("saveChallengeGameStage", "hard");
    engine::Prefs::instance().setInt("saveChallengeLevel", 3);
    startGame();
    Common::gameStage = GameStage::eHard;
    // The current level is 1 and the challenge level is 3, so a win marked by mistake shows which
    // of the two indexes was used.
    GameDataManager::instance().setCurLevel2(1);
    GameDataManager::instance().isStartChallenge = true;
    gm->showGameView();
    driver->step(2);
    ASSERT_EQ(board->_tileGroupArray.size(), 2u);
    ASSERT_TRUE(solve(0));
    ASSERT_TRUE(solve(1));
    auto wins = GameDataManager::instance().isHardWin();
    EXPECT_FALSE(wins.at(1)) << "the mode's current level was not played";
    EXPECT_FALSE(wins.at(3)) << "the challenge is played beside the progression";
    EXPECT_FALSE(GameDataManager::instance().isHardOpen2().at(3));
    EXPECT_TRUE(hasEvent("normal", "DailyChallenge_gamewin", "0"));
}

TEST_F(WinTest, WinningAgainStoresAndReportsAgain) {
    useLevels(withLevelAt(kPlain, rowsLevel(1)));
    startGame();
    setGuided(true);
    // The second round wins a level that is already marked as won. The event count runs on over
    // both rounds, 1 and then 2, so a stored win must not suppress the report.
    for (int round = 1; round <= 2; ++round) {
        playLevel(GameStage::eEasy, kPlain);
        ASSERT_TRUE(solve(0));
        EXPECT_EQ(countEvent("Easy_gamewin_lvl_" + kN), static_cast<size_t>(round));
        EXPECT_TRUE(GameDataManager::instance().isEasyWin().at(kPlain));
    }
}

TEST_F(WinTest, StoredWinListShorterThanTheLevelGrowsToHoldIt) {
    useLevels(withLevelAt(kPlain, rowsLevel(1)));
    // Written before the game starts, so the game meets a list of 3 entries when it has to mark
    // index 23. The list must grow to 24 and keep the old entries, including the false between the
    // two trues.
    BoolArrayStore::write("isEasyWin", {true, false, true});
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, kPlain);
    ASSERT_TRUE(solve(0));
    auto wins = BoolArrayStore::read("isEasyWin");
    ASSERT_EQ(wins.size(), static_cast<size_t>(kPlain) + 1);
    EXPECT_TRUE(wins[0]);
    EXPECT_FALSE(wins[1]);
    EXPECT_TRUE(wins[2]);
    EXPECT_TRUE(wins[kPlain]);
}

} // namespace
} // namespace boardtest
