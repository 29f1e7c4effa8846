// BoardGrid alone: the cell scale, the centring, the snap, the fit, the marks and the level check,
// on small hand-written maps without any node.
#include "board/BoardGrid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The scale goes in before centring, because the origin is measured in scaled cells, 70 by 71
// units at scale 1.
BoardGrid gridOf(MapMatrix map, float scale = 1.f) {
    BoardGrid grid;
    grid._mapInfoArray = std::move(map);
    grid.setScale(scale);
    grid.centre(false);
    return grid;
}

// An L of three tiles: (0,0), (1,0), (1,1).
const std::vector<RowAndCol> kL = {{0, 0}, {1, 0}, {1, 1}};

struct ScaleCase {
    int rows, cols;
    float ratio, scale;
};

// In these cases the longer side decides, as 13x5 and 5x13 both come down to 0.75. A taller screen
// allows more rows: 12 keep scale 1 at ratio 2.17, while 11 shrink to 0.8 at 1.99.
TEST(BoardGridTest, ScaleFollowsTheScreenShapeAndTheBoardSize) {
    const ScaleCase cases[] = {
        {6, 5, 2.f, 2.f},      {10, 10, 2.f, 1.f},   {12, 5, 2.17f, 1.f},  {10, 10, 1.78f, 1.f},
        {13, 5, 1.78f, 0.75f}, {5, 13, 1.5f, 0.75f}, {9, 11, 1.78f, 0.8f}, {11, 4, 1.99f, 0.8f},
    };
    for (const ScaleCase& c : cases)
        EXPECT_FLOAT_EQ(BoardGrid::scaleFor(c.rows, c.cols, c.ratio), c.scale)
            << c.rows << "x" << c.cols << " at " << c.ratio;
    BoardGrid grid;
    grid.setScale(0.8f);
    EXPECT_FLOAT_EQ(grid._tileSize.width, 56.f);
    EXPECT_FLOAT_EQ(grid._tileSize.height, 56.8f);
}

TEST(BoardGridTest, CentringShiftsTheCellOriginOfAPlainLevel) {
    // The first column and the last two are empty: half a cell to the right.
    BoardGrid sideways = gridOf({{0, 1, 0, 0}, {0, 1, 0, 0}});
    // The first of four columns has its centre at 35 - 140 = -105. One empty column on the left
    // against two on the right adds (2 - 1) * 35, giving -70. Both rows are used, so y gets no
    // shift.
    EXPECT_FLOAT_EQ(sideways._playBoardPos.x, 35.f - 140.f + 35.f);
    EXPECT_FLOAT_EQ(sideways._playBoardPos.y, 71.f - 35.5f);
    // Two empty rows on top and none below: one cell up.
    BoardGrid high;
    high._mapInfoArray = {{0, 0}, {0, 0}, {1, 1}};
    high.setScale(1.f);
    EXPECT_EQ(high.centre(false), engine::Vec2(0.f)) << "a plain level's board node stays put";
    // Three rows put the top centre at 106.5 - 35.5 = 71, and two empty rows above against none
    // below add 2 * 35.5 = 71, so the origin ends at 142.
    EXPECT_FLOAT_EQ(high._playBoardPos.y, 106.5f - 35.5f + 71.f);
    EXPECT_FLOAT_EQ(high._playBoardPos.x, -35.f);
}

TEST(BoardGridTest, CentringOfAPictureLevelMovesTheBoardNodeAndLiftsTheCells) {
    BoardGrid grid;
    grid._mapInfoArray = {{0, 1, 0, 0}, {0, 1, 0, 0}};
    grid.setScale(1.f);
    // The same map shifts a plain level's origin by 35. Here that shift comes back as the board
    // node's offset and the origin stays at -105, so the cells are not moved twice.
    const engine::Vec2 board = grid.centre(true);
    EXPECT_FLOAT_EQ(board.x, 35.f);
    EXPECT_FLOAT_EQ(board.y, 0.f);
    EXPECT_FLOAT_EQ(grid._playBoardPos.x, -105.f);
    EXPECT_FLOAT_EQ(grid._playBoardPos.y, 35.5f + BoardGrid::kGeniusCellLift);
}

TEST(BoardGridTest, SnapTakesTheCellWhoseBoxHoldsThePoint) {
    const BoardGrid grid = gridOf({{1, 1, 1}, {1, 1, 1}});
    const engine::Vec2 origin = grid._playBoardPos;
    struct Case {
        engine::Vec2 offset;
        RowAndCol cell;
    };
    // Offsets run from the centre of cell (0,0), whose box reaches 35 sideways and 35.5 up or
    // down. Up is positive while rows count downwards, so the far point is clamped to row -1000000
    // and column 1000000.
    const Case cases[] = {
        {{0.f, 0.f}, {0, 0}},
        {{34.f, -35.f}, {0, 0}},
        {{35.f, 0.f}, {0, 1}},   // on a column boundary: the right-hand column
        {{0.f, -35.5f}, {1, 0}}, // on a row boundary: the lower row
        {{-36.f, 0.f}, {0, -1}},
        {{140.f, -71.f}, {1, 2}},
        {{1.0e9f, 1.0e9f}, {-1000000, 1000000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.cellAt(origin + c.offset), c.cell) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(grid.cellAt(grid.cellCenter({1, 2})), (RowAndCol{1, 2}));
}

TEST(BoardGridTest, APieceFitsOnFreeAndPlacedCellsOnly) {
    BoardGrid grid = gridOf({{1, 3, 0}, {1, 1, 2}, {3, 1, 1}});
    struct Case {
        RowAndCol anchor;
        bool fits;
    };
    // The L takes the anchor, the cell below it and that cell's right neighbour. Anchor (2,0)
    // fails because row 3 does not exist, though (2,0) itself could be covered.
    const Case cases[] = {
        {{0, 0}, true},   // free, free, free
        {{1, 0}, true},   // onto a player's piece at (2,0)
        {{0, 1}, false},  // (1,2) is filled
        {{1, 1}, true},   // (1,1) (2,1) (2,2)
        {{0, 2}, false},  // (0,2) is no cell
        {{2, 0}, false},  // below the board
        {{0, -1}, false}, // left of the board
        {{0, 3}, false},  // right of the board
    };
    for (const Case& c : cases) {
        std::vector<RowAndCol> used;
        EXPECT_EQ(grid.fits(c.anchor, kL, used, false), c.fits) << c.anchor.row << "," << c.anchor.col;
    }
    std::vector<RowAndCol> all, covered;
    ASSERT_TRUE(grid.fits({1, 0}, kL, all, false));
    // The last argument limits the list to cells that hold a player's piece: of (1,0), (2,0) and
    // (2,1) only (2,0) has the value 3.
    ASSERT_TRUE(grid.fits({1, 0}, kL, covered, true));
    EXPECT_EQ(all, (std::vector<RowAndCol>{{1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(covered, (std::vector<RowAndCol>{{2, 0}}));
    EXPECT_EQ(grid.placedUnder({1, 0}, kL), covered);
    std::vector<RowAndCol> none;
    EXPECT_FALSE(BoardGrid().fits({0, 0}, kL, none, false)) << "no level, nothing fits";
}

TEST(BoardGridTest, MarksGoUnderThePieceAndNotOffTheBoard) {
    BoardGrid grid = gridOf({{1, 1, 1}, {1, 1, 1}});
    EXPECT_TRUE(grid.mark({0, 1}, kL, BoardGrid::ePlaced));
    EXPECT_EQ(grid._mapInfoArray, (MapMatrix{{1, 3, 1}, {1, 3, 3}}));
    EXPECT_TRUE(grid.mark({0, 1}, kL, BoardGrid::eFree));
    EXPECT_EQ(grid._mapInfoArray, (MapMatrix{{1, 1, 1}, {1, 1, 1}}));
    // Marking is not all or nothing: (2,2) and (2,3) are skipped and make the result false, yet
    // (1,2) is still set to 2.
    EXPECT_FALSE(grid.mark({1, 2}, kL, BoardGrid::eFilled)) << "two tiles lie off the board";
    EXPECT_EQ(grid._mapInfoArray, (MapMatrix{{1, 1, 1}, {1, 1, 2}}));
    EXPECT_EQ(grid.cellValue({5, 5}), BoardGrid::eNoCell);
}

struct CheckCase {
    const char* what;
    MapMatrix map;
    std::vector<TileDataItem> pieces;
    bool genius;
    size_t sheetSize;
    const char* why; // empty for a level that can be built
};

TEST(BoardGridTest, LevelCheckRefusesWhatCannotBeBuilt) {
    const MapMatrix wide(2, std::vector<int>(11, 1));
    // Sheets have ten images to a row, so cell (1,2) uses index 1 * 10 + 2 = 12 and needs 13
    // images. On the 11-column map a piece at column 8 reaches column 10, one past the last sheet
    // column, 9.
    const CheckCase cases[] = {
        {"a level that fits", {{1, 1, 1}, {1, 1, 1}}, {{0, 0, "111"}, {1, 0, "111"}}, false, 0, ""},
        {"a picture level with its sheet", {{1, 1, 1}, {1, 1, 1}}, {{0, 0, "111,111"}}, true, 13, ""},
        {"no cells", {}, {}, false, 0, "no cells"},
        {"ragged rows", {{1, 1, 1}, {1, 1}}, {}, false, 0, "differ in width"},
        {"off the right", {{1, 1, 1}}, {{0, 1, "111"}}, false, 0, "piece 0 lies outside the board"},
        {"off the top", {{1, 1, 1}}, {{0, 0, "111"}, {-1, 0, "010,111"}}, false, 0, "piece 1 lies outside"},
        {"a blank may hang off", {{1, 1}}, {{0, 0, "110"}}, false, 0, ""},
        {"a short sheet",
         {{1, 1, 1}, {1, 1, 1}},
         {{0, 0, "111,111"}},
         true,
         12,
         "picture sheet has 12 images"},
        {"past the sheet's columns", wide, {{0, 8, "111"}}, true, 100, "10 images to a row"},
        {"a plain level needs no sheet", wide, {{0, 8, "111"}}, false, 0, ""},
    };
    for (const CheckCase& c : cases) {
        std::string why;
        EXPECT_EQ(BoardGrid::checkLevel(c.map, c.pieces, c.genius, c.sheetSize, &why),
                  std::string(c.why).empty())
            << c.what;
        // An empty text is found in every string, so for a good level this line passes whatever
        // the message is and the check above decides.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
}

} // namespace
