// Building a level: the cell scale from the screen's shape, centring, board tiles, tray order and
// slot sizes, the open bookkeeping with its start events, picture levels and malformed levels.
#include "BoardFixture.hpp"

#include <filesystem>

#include "progress/BoolArrayStore.hpp"

namespace boardtest {
namespace {

// Tests write small level files through the fixture, start the game, bring a level up and then
// read the board's fields, nodes, log and recorded events. The files have to be in place before
// startGame, which loads them; playLevel then sets stage and level and runs two frames so the tray
// is laid out. Two suites run one body over a table: screen shapes with their cell scale, and
// levels the board refuses. In board rows '1' is an open cell, '2' one filled from the start and
// '0' no cell; in piece strings a comma starts the next row and '0' is a blank.
class BoardBuildTest : public BoardFixture {};

// Normal level indexes that are not picture levels.
constexpr int kPlain = 23;

// Puts the level last in a list of index + 1 levels, with one-row fillers before it, so its place
// in the file equals the index given to playLevel. For index 23 that is 23 fillers and then the
// tested level.
std::vector<TestLevel> withLevelAt(int index, TestLevel level) {
    std::vector<TestLevel> levels(static_cast<size_t>(index) + 1, rowsLevel(1));
    levels[static_cast<size_t>(index)] = std::move(level);
    return levels;
}

// A full board of open cells. The single piece "100" fills just cell (0, 0), which is enough for a
// test that looks at sizes and does not solve the level.
TestLevel grid(int rows, int cols) {
    TestLevel level;
    for (int r = 0; r < rows; ++r)
        level.rows.push_back(std::string(static_cast<size_t>(cols), '1'));
    level.pieces.push_back({0, 0, "100"});
    return level;
}

// A screen size in pixels, a board size in cells and the cell scale expected for the two together.
struct ScaleCase {
    int width, height, rows, cols;
    float scale;
};

class ScaleRule : public BoardFixture, public ::testing::WithParamInterface<ScaleCase> {};

// An unscaled cell is 70 by 71, so a scale of 0.8 has to give tiles of 56 by 56.8. The level sits
// at kPlain so that the board is made of tiles and not of a picture.
TEST_P(ScaleRule, CellScaleFollowsScreenShapeAndBoardSize) {
    const ScaleCase& c = GetParam();
    useLevels(withLevelAt(kPlain, grid(c.rows, c.cols)));
    startGame(c.width, c.height);
    playLevel(GameStage::eEasy, kPlain);
    EXPECT_FLOAT_EQ(board->_tileScale, c.scale);
    EXPECT_FLOAT_EQ(board->_tileSize.width, 70.f * c.scale);
    EXPECT_FLOAT_EQ(board->_tileSize.height, 71.f * c.scale);
}

// The pairs around 2:1 pin the limit: for a 6 by 5 board, 1500 / 750 gives scale 2, while 1499 /
// 750 falls just short and gives 1. On the short screen 13 rows and 13 columns both give 0.75, so
// either direction can shrink the cells.
INSTANTIATE_TEST_SUITE_P(Screens, ScaleRule,
                         ::testing::Values(ScaleCase{750, 1500, 6, 5, 2.f},    // exactly 2:1 is tall
                                           ScaleCase{750, 1500, 10, 10, 1.f},  // tall, 10 x 10
                                           ScaleCase{1080, 2340, 12, 8, 1.f},  // tall, limited by rows
                                           ScaleCase{750, 1334, 10, 10, 1.f},  // short screen, 10 x 10
                                           ScaleCase{750, 1334, 13, 9, 0.75f}, // 13 rows
                                           ScaleCase{750, 1334, 9, 11, 0.8f},  // 11 columns
                                           ScaleCase{750, 1334, 9, 13, 0.75f}, // 13 columns
                                           ScaleCase{750, 1499, 6, 5, 1.f}));  // just under 2:1

TEST_F(BoardBuildTest, BoardTilesSitOnTheirCellsWithTheirSkins) {
    TestLevel level;
    // Eight places less the '0' make seven tiles, and the '2' at row 0, column 1 is the filled
    // one. The pieces cover the other six: (0,0), (1,0) and (1,1), then (0,2), then (1,2) and
    // (1,3).
    level.rows = {"1210", "1111"};
    level.pieces = {{0, 0, "100,110"}, {0, 2, "100"}, {1, 2, "110"}};
    useLevels(withLevelAt(kPlain, level));
    startGame();
    playLevel(GameStage::eEasy, kPlain);

    auto tiles = boardTiles();
    ASSERT_EQ(tiles.size(), 7u); // every cell but the one without
    EXPECT_EQ(board->_tileShadowSiblingIndex, 7);
    for (TileCtrl* t : tiles) {
        // _playBoardPos is the centre of cell (0, 0). From there x grows by 70 per column and y
        // drops by 71 per row, so the tile at (1, 2) lies 140 to the right and 71 below.
        Vec3 p = t->node()->localPosition();
        EXPECT_FLOAT_EQ(p.x, board->_playBoardPos.x + 70.f * static_cast<float>(t->col));
        EXPECT_FLOAT_EQ(p.y, board->_playBoardPos.y - 71.f * static_cast<float>(t->row));
        auto* image = t->node()->getComponent<engine::Image>();
        bool filled = t->row == 0 && t->col == 1;
        EXPECT_EQ(image->sprite(), t->skin[filled ? 1 : 0]) << t->row << "," << t->col;
        // Cells filled from the start take part in the win's light sweep.
        EXPECT_EQ(image->material() != nullptr, filled);
    }
}

TEST_F(BoardBuildTest, GridIsShiftedSoTheExistingCellsSitInTheMiddle) {
    // First column and last two columns empty: half a cell to the right. Two empty rows on top and
    // none at the bottom: one cell up.
    TestLevel level;
    level.rows = {"00000", "00000", "01100", "01100"};
    level.pieces = {{2, 1, "110,110"}};
    useLevels(withLevelAt(kPlain, level));
    startGame();
    playLevel(GameStage::eEasy, kPlain);
    // The first cell's centre without any shift is 35 - 175 = -140 across and 142 - 35.5 = 106.5
    // up. The shift makes it (-105, 177.5), which puts columns 1 and 2 at -35 and 35 and rows 2
    // and 3 at 35.5 and -35.5, evenly around zero.
    const float c = 35.f - 70.f * 5.f / 2.f;
    const float top = 71.f * 4.f / 2.f - 35.5f;
    EXPECT_FLOAT_EQ(board->_playBoardPos.x, c + 35.f);
    EXPECT_FLOAT_EQ(board->_playBoardPos.y, top + 71.f);
    // On a tile board the shift is held in the cell origin, so the board node itself stays at
    // zero.
    EXPECT_EQ(board->playBoard->localPosition(), Vec3(0.f));
    // So the middle of the four cells is the board's origin.
    Vec2 centre = (cellScreen(2, 1) + cellScreen(3, 2)) * 0.5f;
    EXPECT_NEAR(centre.x, screenOf(board->playBoard).x, 1e-3f);
    EXPECT_NEAR(centre.y, screenOf(board->playBoard).y, 1e-3f);
}

TEST_F(BoardBuildTest, TwoRowPieceMakesA210By142SlotWithRowsStacked71Apart) {
    TestLevel level;
    level.rows = {"111", "111"};
    level.pieces = {{0, 0, "111,111"}};
    useLevels(withLevelAt(kPlain, level));
    startGame();
    playLevel(GameStage::eEasy, kPlain);
    ASSERT_EQ(board->_tileGroupArray.size(), 1u);
    EXPECT_EQ(slot(0)->size(), Vec2(210.f, 142.f));
    EXPECT_EQ(pieceNode(0)->size(), Vec2(210.f, 142.f));
    // The slot shows its piece at half scale, while the sizes above stay in unscaled units: three
    // columns of 70 and two rows of 71.
    EXPECT_EQ(slot(0)->localScale(), Vec3(0.5f, 0.5f, 1.f));
    auto tiles = pieceOfSlot(0)->tiles();
    ASSERT_EQ(tiles.size(), 6u);
    // Tiles are stored row by row, so tile i + 3 is the one right below tile i. The columns run
    // -70, 0 and 70, centred on the piece.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(tiles[i]->node()->localPosition().y - tiles[i + 3]->node()->localPosition().y, 71.f);
        EXPECT_FLOAT_EQ(tiles[i]->node()->localPosition().x, -70.f + 70.f * static_cast<float>(i));
    }
    // The tiles fill the piece's rectangle from its top edge.
    EXPECT_FLOAT_EQ(tiles[0]->node()->localPosition().y, 71.f - 35.5f);
}

TEST_F(BoardBuildTest, BlankLayoutCellsAreTilesThatDrawNothing) {
    TestLevel level;
    level.rows = {"011", "111"};
    level.pieces = {{0, 0, "011,111"}};
    useLevels(withLevelAt(kPlain, level));
    startGame();
    playLevel(GameStage::eEasy, kPlain);
    auto tiles = pieceOfSlot(0)->tiles();
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_TRUE(tiles[0]->isBlank);
    EXPECT_FALSE(tiles[0]->node()->getComponent<engine::Image>()->enabled());
    // The blank keeps its place in the list, so an index still maps straight to a cell: with three
    // columns, tile 4 is row 1, column 1.
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_FALSE(tiles[i]->isBlank);
        EXPECT_EQ(tiles[i]->row, static_cast<int>(i / 3));
        EXPECT_EQ(tiles[i]->col, static_cast<int>(i % 3));
    }
}

// Five full-width pieces, each solving a row of its own, so the solution row identifies the piece
// and the tray order can be read from those numbers.
TestLevel fivePieces() {
    TestLevel level;
    level.rows = {"111", "111", "111", "111", "111"};
    for (int r = 0; r < 5; ++r)
        level.pieces.push_back({r, 0, "111"});
    return level;
}

// Lists the solution row of the piece in each slot, first slot to last. It reaches the piece
// through the slot's "Group" child, so it is meant for a freshly built level, before a piece has
// left its slot.
std::vector<int> trayRows(BoardFixture& f, GameCtrl* board) {
    (void)f;
    std::vector<int> out;
    for (Node* s : board->_tileGroupArray)
        out.push_back(s->find("Group")->getComponent<TileGroupCtrl>()->resultRow);
    return out;
}

TEST_F(BoardBuildTest, TrayKeepsDocumentOrderUntilTheGuideIsDone) {
    // setGuided is not called, so the guide still counts as not done when the level is built.
    useLevels(withLevelAt(kPlain, fivePieces()));
    startGame();
    playLevel(GameStage::eEasy, kPlain);
    EXPECT_EQ(trayRows(*this, board), (std::vector<int>{0, 1, 2, 3, 4}));
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(pieceOfSlot(k)->bottomIndex, static_cast<int>(k));
}

TEST_F(BoardBuildTest, ExpertTrayOrderChangesBetweenStarts) {
    useLevels({rowsLevel(1)}, {fivePieces()});
    startGame();
    // One shuffle may happen to repeat another, so the level is started four times and only some
    // later order has to differ from the first. The sorted copy shows that no piece was lost or
    // doubled on the way.
    std::vector<std::vector<int>> orders;
    for (int i = 0; i < 4; ++i) {
        playLevel(GameStage::eHard, 0);
        auto order = trayRows(*this, board);
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4}));
        orders.push_back(order);
    }
    EXPECT_TRUE(std::any_of(orders.begin() + 1, orders.end(), [&](auto& o) { return o != orders[0]; }));
}

TEST_F(BoardBuildTest, FirstStartReportsOnceAndARetryReportsNoStart) {
    useLevels(withLevelAt(kPlain, fivePieces()));
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, kPlain);
    // Event names count levels from one, so index 23 is reported as lvl_24.
    const std::string n = std::to_string(kPlain + 1);
    EXPECT_TRUE(hasEvent("normal", "Easy_startgame_lvl_" + n + "_deduplication", "0"));
    // countEvent compares the whole name, so the event with the _deduplication suffix does not add
    // to this count.
    EXPECT_EQ(countEvent("Easy_startgame_lvl_" + n), 1u);
    EXPECT_TRUE(GameDataManager::instance().isEasyOpen2().at(kPlain));

    tap(retryButton());
    EXPECT_EQ(countEvent("Easy_retrygame_lvl_" + n), 1u);
    EXPECT_EQ(countEvent("Easy_startgame_lvl_" + n), 1u);
    // The retry flag is used up by the rebuild, so the next playLevel is an ordinary start again:
    // a second start event, but still a single one with the suffix.
    EXPECT_FALSE(board->retry);

    playLevel(GameStage::eEasy, kPlain);
    EXPECT_EQ(countEvent("Easy_startgame_lvl_" + n), 2u);
    EXPECT_EQ(countEvent("Easy_startgame_lvl_" + n + "_deduplication"), 1u);
}

TEST_F(BoardBuildTest, FirstStartOfTheThirdLevelAsksForARating) {
    std::vector<TestLevel> levels(3, rowsLevel(1));
    useLevels(levels);
    // Picture files go by the level number from one, so index 2 needs those of level 3: one row of
    // three cells and three images.
    writePicture(3, 1, 3, 3);
    startGame();
    playLevel(GameStage::eEasy, 2);
    EXPECT_EQ(host->callsOf("ShowRateApp").size(), 1u);
    playLevel(GameStage::eEasy, 2);
    EXPECT_EQ(host->callsOf("ShowRateApp").size(), 1u);
}

TEST_F(BoardBuildTest, PreviewWithTheTrayHiddenNeitherOpensNorReports) {
    useLevels(withLevelAt(kPlain, fivePieces()));
    startGame();
    // Switches off the node two levels above the tray's content. init is then called directly,
    // since playLevel would go through showGameView, and the stage is set by hand because init is
    // given only the level.
    board->bottomBoardContentTransform->parent()->parent()->setActive(false);
    Common::gameStage = GameStage::eEasy;
    board->init(kPlain);
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(GameDataManager::instance().isEasyOpen2().at(kPlain));
    // The pieces are built all the same; it is the opening and its events that depend on the tray
    // being shown.
    EXPECT_EQ(board->_tileGroupArray.size(), 5u);
}

TEST_F(BoardBuildTest, ChallengeStartsReportTheChallengeEvents) {
    useLevels({rowsLevel(1)}, {fivePieces()});
    // The saved challenge has to be in the preferences before the game view opens. It names the
    // hard stage and level 0, which is where the stage checked below comes from; playLevel is not
    // used because it would set both itself.
    engine::Prefs::instance().setInt("deduplication", 1);
    engine::Prefs::instance().setInt("continueChallenge", 1);
    engine::Prefs::instance().setString("saveChallengeGameStage", "hard");
    engine::Prefs::instance().setInt("saveChallengeLevel", 0);
    startGame();
    GameDataManager::instance().isStartChallenge = true;
    gm->showGameView();
    driver->step();
    EXPECT_EQ(Common::gameStage, GameStage::eHard);
    EXPECT_EQ(countEvent("DailyChallenge_startgame_deduplication"), 1u);
    EXPECT_EQ(countEvent("DailyChallenge_startgame"), 1u);
    tap(retryButton());
    // The retry rebuilds the challenge level and reports only its start again.
    EXPECT_EQ(countEvent("DailyChallenge_startgame"), 2u);
    EXPECT_EQ(countEvent("Hard_retrygame_lvl_1"), 0u);
    EXPECT_EQ(countEvent("DailyChallenge_startgame_deduplication"), 1u);
}

TEST_F(BoardBuildTest, GeniusLevelShowsItsPictureAndBuildsNoBoardTiles) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(2);
    useLevels(levels);
    // Thirteen images are the fewest that serve this level: a sheet row holds ten, so the piece on
    // board row 1 takes images 10, 11 and 12.
    writePicture(2, 2, 3, 13);
    startGame();
    playLevel(GameStage::eEasy, 1);
    EXPECT_TRUE(Common::isGeniusLevel);
    EXPECT_TRUE(boardTiles().empty());
    EXPECT_EQ(board->_tileShadowSiblingIndex, 0);
    auto* picture = board->playBoard->getComponent<engine::Image>();
    EXPECT_TRUE(picture->enabled());
    ASSERT_NE(picture->sprite(), nullptr);
    EXPECT_EQ(board->playBoard->size(), Vec2(210.f, 142.f));
    // Each piece tile shows its part of the sheet: ten images per board row.
    auto sheet = engine::Resources::loadSheet("GeniusImages/2-1");
    ASSERT_EQ(sheet.size(), 13u);
    // The slot is looked up by the cell its piece solves at, so the check does not lean on the
    // tray order.
    size_t second = slotWithSolution(1, 0);
    auto tiles = pieceOfSlot(second)->tiles();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tiles[i]->node()->getComponent<engine::Image>()->sprite(), sheet[10 + i]);
    // The board node carries the centring; the cell origin sits 3 units above the grid's centre.
    EXPECT_FLOAT_EQ(board->_playBoardPos.y, 71.f - 35.5f + 3.f);
}

TEST_F(BoardBuildTest, GeniusLevelWithoutItsBoardPictureLeavesTheBoardImageEmpty) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(2);
    useLevels(levels);
    writePicture(2, 2, 3, 13);
    // Removed after writePicture has made both files, so the sheet for the pieces stays. Clearing
    // the cache drops any copy loaded earlier.
    std::filesystem::remove(std::filesystem::path(engine::Resources::root()) / "GeniusImages/2-2.svg");
    engine::Resources::clearCache();
    startGame();
    playLevel(GameStage::eEasy, 1);
    auto* picture = board->playBoard->getComponent<engine::Image>();
    EXPECT_EQ(picture->sprite(), nullptr);
    EXPECT_FALSE(picture->enabled());
    EXPECT_EQ(Common::gState, GameState::ePlaying) << "the pieces still play";
}

TEST_F(BoardBuildTest, PictureSheetShorterThanThePiecesNeedBuildsNothing) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(2);
    useLevels(levels);
    writePicture(2, 2, 3, 12); // the second row needs images 10 to 12
    startGame();
    // Capturing starts after startGame, so the log holds what playing this level writes.
    engine::Log::Capture log;
    playLevel(GameStage::eEasy, 1);
    EXPECT_TRUE(board->levelRejected());
    // Row 0 alone could be built from images 0 to 2, but the level is refused as a whole: no
    // slots, no board tiles and nothing in the tray.
    EXPECT_TRUE(board->_tileGroupArray.empty());
    EXPECT_EQ(board->playBoard->childCount(), 0u);
    EXPECT_EQ(board->bottomBoardContentTransform->childCount(), 0u);
    EXPECT_TRUE(log.contains("picture sheet has 12 images"));
    EXPECT_NE(Common::gState, GameState::ePlaying);
}

TEST_F(BoardBuildTest, MalformedLevelLeavesTheBoardEmpty) {
    // Writes pieces for rows 0 to 2 and a matching map, which is then replaced. The order matters,
    // as useLevels would overwrite the replacement, and both have to come before startGame loads
    // them.
    useLevels({rowsLevel(3)});
    // The pieces file names a level the map file does not have.
    writeAsset("LevelData/levelsmap.txt", "---lv0---\n111,\n111,\n");
    startGame();
    playLevel(GameStage::eEasy, 0);
    driver->step();
    EXPECT_TRUE(board->levelRejected());
    EXPECT_EQ(board->playBoard->childCount(), 0u);
    EXPECT_EQ(board->bottomBoardContentTransform->childCount(), 0u);
    EXPECT_TRUE(events().empty()); // a level that cannot be played is not reported as started
}

TEST_F(BoardBuildTest, PieceOffTheBoardAtItsSolutionIsMalformed) {
    TestLevel level;
    level.rows = {"111"};
    // Starting at column 1, the three cells reach columns 1, 2 and 3, while the board ends at
    // column 2.
    level.pieces = {{0, 1, "111"}};
    useLevels(withLevelAt(kPlain, level));
    startGame();
    engine::Log::Capture log;
    playLevel(GameStage::eEasy, kPlain);
    EXPECT_TRUE(board->levelRejected());
    EXPECT_TRUE(log.contains("outside the board"));
}

// A level that fails its checks is neither marked opened nor reported as started, and the player
// is told it cannot be played.
struct RejectedCase {
    const char* what;
    // Counts from zero; writePicture is given this plus one.
    int levelIndex;
    int sheetImages; // a picture sheet of this many images, or none
    TestLevel level;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, so it has
// to stay in the namespace of RejectedCase.
void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.what;
}

class RejectedLevel : public BoardFixture, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedLevel, IsNeitherOpenedNorReported) {
    const RejectedCase& c = GetParam();
    useLevels(withLevelAt(c.levelIndex, c.level));
    if (c.sheetImages > 0)
        writePicture(c.levelIndex + 1, static_cast<int>(c.level.rows.size()), 3, c.sheetImages);
    startGame();
    playLevel(GameStage::eEasy, c.levelIndex);
    ASSERT_TRUE(board->levelRejected()) << c.what;
    EXPECT_TRUE(events().empty()) << c.what;
    // The length is checked before the index is used, so a list too short for the level fails the
    // test instead of being read past its end.
    const std::vector<bool> opened = GameDataManager::instance().isEasyOpen2();
    ASSERT_GT(opened.size(), static_cast<size_t>(c.levelIndex));
    EXPECT_FALSE(opened[static_cast<size_t>(c.levelIndex)]) << c.what;
    EXPECT_EQ(host->callsOf("showTips").size(), 1u) << c.what;
}

// The first case needs no sheet, so 0 images skips writePicture. The second sits at index 1, a
// picture level whose second row needs image 12, while twelve images end at 11.
INSTANTIATE_TEST_SUITE_P(Checks, RejectedLevel,
                         ::testing::Values(RejectedCase{"a piece off the board", kPlain, 0,
                                                        TestLevel{{"111"}, {{0, 1, "111"}}}},
                                           RejectedCase{"a short picture sheet", 1, 12, rowsLevel(2)}));

TEST_F(BoardBuildTest, RebuildDestroysThePreviousLevel) {
    useLevels(withLevelAt(kPlain, fivePieces()));
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, kPlain);
    // A piece is put in place first, so that the rebuild has something to undo: an entry in the
    // list of placed pieces and a filled row.
    ASSERT_TRUE(solve(0));
    playLevel(GameStage::eEasy, kPlain);
    EXPECT_EQ(board->bottomBoardContentTransform->childCount(), 5u);
    EXPECT_EQ(boardTiles().size(), 15u);
    // boardTiles counts children that have a TileCtrl, while childCount takes in everything, so a
    // piece left over from the first round would show here as a sixteenth child.
    EXPECT_EQ(board->playBoard->childCount(), 15u);
    EXPECT_TRUE(board->_tileGroupAleadyPutArray.empty());
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(r, c), 1);
}

} // namespace
} // namespace boardtest

namespace boardtest {
namespace {

// The shipped pictures are drawn for the largest phone; a smaller screen decodes them at the
// size it shows them, the board's picture whole and the sheet cell by cell, and the board still
// covers its cells exactly. Shipped level 2 (index 1) is a picture level of 4 x 4 cells.
struct DecodeCase {
    int width, height;
    int boardWidth, boardHeight; // pixels of the decoded board picture
    int cellWidth, cellHeight;   // pixels of a decoded sheet cell
};

class ShippedPictureDecode : public BoardFixture, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ShippedPictureDecode, IsSizedToTheScreen) {
    const DecodeCase& c = GetParam();
    useShippedLevels();
    startGame(c.width, c.height);
    playLevel(GameStage::eEasy, 1);
    ASSERT_TRUE(Common::isGeniusLevel);
    auto* picture = board->playBoard->getComponent<engine::Image>();
    ASSERT_NE(picture->sprite(), nullptr);
    EXPECT_EQ(picture->sprite()->texture->width, c.boardWidth);
    EXPECT_EQ(picture->sprite()->texture->height, c.boardHeight);
    EXPECT_EQ(board->playBoard->size(), Vec2(4.f * 70.f, 4.f * 71.f) * board->_tileScale);
    // Every piece tile shows a cell of that size.
    ASSERT_FALSE(board->_tileGroupArray.empty());
    for (size_t k = 0; k < board->_tileGroupArray.size(); ++k)
        for (TileCtrl* tile : pieceOfSlot(k)->tiles()) {
            auto* image = tile->node()->getComponent<engine::Image>();
            if (tile->isBlank || !image->sprite())
                continue;
            EXPECT_EQ(image->sprite()->texture->width, c.cellWidth);
            EXPECT_EQ(image->sprite()->texture->height, c.cellHeight);
        }
    // The largest phone shows the picture as drawn: the picture itself, not a copy.
    const bool whole = c.boardWidth == 1344;
    EXPECT_EQ(picture->sprite() == engine::Resources::loadSprite("GeniusImages/2-2"), whole);
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedPictureDecode,
                         ::testing::Values(DecodeCase{450, 800, 168, 171, 42, 43},  // 0.6 px a unit, scale 1
                                           DecodeCase{750, 1334, 280, 284, 70, 71}, // 1 px a unit, scale 1
                                           DecodeCase{1080, 2340, 1008, 1023, 252, 256}, // 1.44, scale 2.5
                                           DecodeCase{1440, 3200, 1344, 1364, 336, 341}));

} // namespace
} // namespace boardtest
