// Hints by coins and by video, retry, and the hint button's display and shake.
#include "BoardFixture.hpp"

#include "engine/tween/Tweens.hpp"

namespace boardtest {
namespace {

// Plays one level on a headless engine and checks what the hint button costs, how the hinted piece
// travels to its solution cells, and what retry and a minute of play do. Each test begins with
// play(), which stores the levels, starts the game and opens level kPlain. A tap on the hint
// button moves Common::gState to eHinting. With enough coins the flight begins at once, otherwise
// it waits for the host's reward message. flight() then steps past the landing, after which cells,
// tray and coins can be read.
constexpr int kPlain = 23;
// Event names count levels from one, so index 23 is reported as "24".
const std::string kN = std::to_string(kPlain + 1);

// Fills index + 1 places with one-row levels and replaces the last: index 23 gives 24 levels. A
// negative index would leave no place to write to.
std::vector<TestLevel> withLevelAt(int index, TestLevel level) {
    std::vector<TestLevel> levels(static_cast<size_t>(index) + 1, rowsLevel(1));
    levels[static_cast<size_t>(index)] = std::move(level);
    return levels;
}

class HintTest : public BoardFixture {
protected:
    // The coins are set before the button is refreshed, so price or video mark already match the
    // balance when the level opens.
    void play(int rows = 3, int coins = 100) {
        useLevels(withLevelAt(kPlain, rowsLevel(rows)));
        startGame();
        setGuided(true);
        GameDataManager::instance().setCoins(coins);
        gm->updateHintBtnState();
        playLevel(GameStage::eEasy, kPlain);
    }
    // Finds the lowest slot still holding a piece, the one the tests expect a hint to take. It
    // also returns 0 when the tray is empty, so call it while a piece is left.
    size_t firstInTray() const {
        for (size_t k = 0; k < board->_tileGroupArray.size(); ++k)
            if (slot(k)->activeSelf())
                return k;
        return 0;
    }
    bool videoMarkShown() const { return hintButton()->find("vd")->activeSelf(); }
    bool priceShown() const { return hintButton()->find("HintCoin")->activeSelf(); }
    // Slightly longer than the 0.7 second flight, so the frame of the landing has run too.
    void flight() { driver->stepSeconds(0.75f); }
};

TEST_F(HintTest, HintForExactlyTheHintPriceIsPaidWithCoins) {
    play(3, 100);
    EXPECT_TRUE(priceShown());
    EXPECT_FALSE(videoMarkShown());
    EXPECT_EQ(board->hintCoin->text(), "100");
    size_t k = firstInTray();
    TileGroupCtrl* g = pieceOfSlot(k);
    tap(hintButton());
    EXPECT_EQ(Common::gState, GameState::eHinting);
    EXPECT_TRUE(hasEvent("button", "Easy_gethint_lvl_" + kN, "0"));
    // Payment and count belong to the tap, not to the landing: 100 - 100 leaves 0, which is below
    // the price, so the button turns to the video mark while the piece is still flying.
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    EXPECT_TRUE(videoMarkShown());
    EXPECT_FALSE(priceShown());
    EXPECT_EQ(GameDataManager::instance().PromptNum(), 1);
    EXPECT_TRUE(host->callsOf("showRewardedVideoAd").empty());

    flight();
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_FALSE(slot(k)->activeSelf());
    // In these tests a cell reads 1 when free, 3 under a piece the player dropped and 2 under a
    // hint piece.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(cell(g->resultRow, c), 2);
    for (TileCtrl* t : g->tiles())
        EXPECT_EQ(t->node()->getComponent<engine::Image>()->sprite(),
                  t->skin[static_cast<size_t>(TileType::eTips)]);
    // The hint piece is not the player's: it is not in the placement list and cannot be lifted.
    EXPECT_TRUE(board->_tileGroupAleadyPutArray.empty());
    // Held longer than the lift delay, so a null touched piece means a refusal and not a press
    // that was too short.
    driver->press(screenOf(g->node()));
    driver->stepSeconds(0.2f);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    driver->release(screenOf(g->node()));
    driver->step();
}

TEST_F(HintTest, HintPieceFliesForSevenTenthsOfASecondWhileTheBoardIgnoresThePointer) {
    // 300 coins would pay for further hints, so the 200 left below show that the second tap was
    // ignored and not merely unaffordable.
    play(3, 300);
    size_t k = firstInTray();
    Node* piece = pieceNode(k);
    tap(hintButton());
    Vec3 start = piece->position();
    driver->stepSeconds(0.35f);
    EXPECT_NE(piece->position(), start);
    EXPECT_TRUE(slot(k)->activeSelf());
    EXPECT_EQ(Common::gState, GameState::eHinting);
    // A second press of the hint button, and presses on the tray, do nothing now.
    size_t other = (k + 1) % 3;
    tap(hintButton());
    EXPECT_EQ(GameDataManager::instance().coins(), 200);
    EXPECT_EQ(GameDataManager::instance().PromptNum(), 1);
    driver->press(screenOf(slot(other)));
    driver->stepSeconds(0.2f); // longer than a press on the tray waits before it lifts
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    driver->release(screenOf(slot(other)));
    driver->step();
    // 0.35 + 0.2 + 0.4 seconds is past the 0.7 of the flight, so the piece has landed.
    driver->stepSeconds(0.4f);
    EXPECT_FALSE(slot(k)->activeSelf());
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

TEST_F(HintTest, BelowThePriceAWatchedVideoPlacesThePieceAndTakesNoCoins) {
    // One coin below the price, the highest balance that still needs a video.
    play(3, 99);
    EXPECT_TRUE(videoMarkShown());
    size_t k = firstInTray();
    tap(hintButton());
    EXPECT_TRUE(hasEvent("video", "Easy_gethint_lvl_" + kN + "_start", "1"));
    EXPECT_EQ(host->callsOf("showRewardedVideoAd").size(), 1u);
    // The hint is counted when the video is requested, before the reward arrives.
    EXPECT_EQ(GameDataManager::instance().PromptNum(), 1);
    // Without an answer the game stays in eHinting and the piece stays in its slot, however many
    // frames pass.
    driver->step(30);
    EXPECT_EQ(Common::gState, GameState::eHinting);
    EXPECT_TRUE(slot(k)->activeSelf());

    hostSays("Callback_RewardAd");
    driver->step();
    EXPECT_TRUE(hasEvent("video", "Easy_gethint_lvl_" + kN + "_success", "2"));
    flight();
    EXPECT_FALSE(slot(k)->activeSelf());
    EXPECT_EQ(GameDataManager::instance().coins(), 99);
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

// The parameter is the host message that ends the video without a reward. Each must have the same
// outcome.
class FailedVideo : public HintTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedVideo, PaysNothingAndGivesThePointerBack) {
    play(3, 0);
    tap(hintButton());
    hostSays(GetParam());
    driver->step();
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    // Longer than a whole flight, so a piece launched by mistake would have left the tray by now.
    driver->stepSeconds(1.f);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(inTray(k));
    EXPECT_EQ(countEvent("Easy_gethint_lvl_" + kN + "_success"), 0u);
    // The board plays on: a piece can be placed.
    ASSERT_TRUE(solve(0));
    EXPECT_FALSE(slot(0)->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedVideo, ::testing::Values("Callback_File", "Callback_Error"));

TEST_F(HintTest, VideoAnswerAfterTheLevelWasLeftPlacesNothing) {
    play(3, 0);
    tap(hintButton());
    // Set by hand to stand for leaving the level. The reward must neither place a piece nor bring
    // the state back to ePlaying.
    Common::gState = GameState::ePause; // the player went to the menu meanwhile
    hostSays("Callback_RewardAd");
    driver->step();
    driver->stepSeconds(1.f);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(inTray(k));
    EXPECT_EQ(Common::gState, GameState::ePause);
}

TEST_F(HintTest, HintSendsThePlayersPieceInTheWayBackToTheTray) {
    play(3, 100);
    size_t k = firstInTray();
    TileGroupCtrl* hinted = pieceOfSlot(k);
    size_t other = (k + 1) % 3;
    ASSERT_TRUE(dropAt(other, hinted->resultRow, 0)); // a same-shaped piece on the hint's cells
    for (int c = 0; c < 3; ++c)
        ASSERT_EQ(cell(hinted->resultRow, c), 3);
    tap(hintButton());
    // Checked before flight(): the player's piece leaves the cells when the hint starts, not when
    // it lands.
    EXPECT_TRUE(inTray(other));
    EXPECT_TRUE(board->_tileGroupAleadyPutArray.empty());
    flight();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(cell(hinted->resultRow, c), 2);
}

TEST_F(HintTest, CellsOfAHintPieceRefuseEveryDrop) {
    play(3, 100);
    size_t k = firstInTray();
    int row = pieceOfSlot(k)->resultRow;
    tap(hintButton());
    flight();
    size_t other = firstInTray();
    // The drop reports true although the piece ends up back in the tray, so this result does not
    // tell whether the board took it.
    ASSERT_TRUE(dropAt(other, row, 0));
    EXPECT_TRUE(inTray(other));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(cell(row, c), 2);
}

TEST_F(HintTest, LastPiecePlacedByAHintWinsWhenItLands) {
    play(1, 100);
    tap(hintButton());
    // 0.6 seconds is short of the 0.7 of the flight: the win must wait for the landing, even
    // though the last piece is already on its way.
    driver->stepSeconds(0.6f);
    EXPECT_EQ(Common::gState, GameState::eHinting);
    flight();
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_TRUE(board->fireworkObj->activeSelf());
    EXPECT_TRUE(hasEvent("normal", "Easy_gamewin_lvl_" + kN, "0"));
    // After the win the hint button does nothing and counts nothing.
    tap(hintButton());
    EXPECT_EQ(GameDataManager::instance().PromptNum(), 1);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
}

TEST_F(HintTest, RetryRebuildsTheLevelAndKeepsTheCoinsSpent) {
    play(3, 100);
    tap(hintButton());
    flight();
    // With one hint piece and one player's piece down, retry has to clear both kinds of cell.
    ASSERT_TRUE(solve(firstInTray()));
    tap(retryButton());
    EXPECT_TRUE(hasEvent("normal", "Easy_retrygame_lvl_" + kN, "0"));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(inTray(k));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(r, c), 1);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

TEST_F(HintTest, HintButtonShakesAfterEachMinuteOfPlay) {
    play(3, 100);
    Node* button = hintButton();
    Vec3 rest = button->localPosition();
    // At a quarter of a second per frame, 59.5 seconds are 238 frames, which stops just short of
    // the minute.
    driver->setFrameTime(0.25f);
    driver->stepSeconds(59.5f);
    EXPECT_FALSE(engine::Tweens::isTweening(button));
    // Paused time does not count.
    Common::gState = GameState::ePause;
    driver->stepSeconds(10.f);
    EXPECT_FALSE(engine::Tweens::isTweening(button));
    Common::gState = GameState::ePlaying;
    // Eight frames are two seconds, enough for the missing half second. The ten paused seconds
    // would have started the shake earlier had they counted.
    ASSERT_TRUE(driver->stepUntil([&] { return engine::Tweens::isTweening(button); }, 8));
    EXPECT_FLOAT_EQ(board->time_t, 0.f);
    float widest = 0.f;
    for (int i = 0; i < 4; ++i) {
        driver->step();
        widest = std::max(widest, std::fabs(button->localPosition().x - rest.x));
        EXPECT_FLOAT_EQ(button->localPosition().y, rest.y);
    }
    EXPECT_GT(widest, 0.f);
    EXPECT_LE(widest, 6.f + 1e-4f);
    // Four frames and two more make 1.5 seconds, by which time the shake is over and the button is
    // exactly where it started.
    driver->step(2);
    EXPECT_EQ(button->localPosition(), rest);
}

} // namespace
} // namespace boardtest
