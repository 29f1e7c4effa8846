// The shipped levels: every level of both modes read through the game's own reader from
// assets/LevelData and proved by the solver, the shape of the difficulty curve, the first-play
// guide's level, and a picture for every cell a piece of a picture level covers.
#include "art/GeniusThemes.hpp"
#include "engine/resources/Resources.hpp"
#include "generate/LevelGenerator.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "solver/LevelSolver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <ostream>

// Test names and messages show the mode by its name.
void PrintTo(GameStage stage, std::ostream* out) {
    *out << Common::stageName(stage);
}

namespace {

// One level with the data and the proof side by side: the map and pieces as the reader gave them,
// and the solver's report on exactly that pair, so the tests compare figures without solving
// anything again.
struct Level {
    MapMatrix map;
    std::vector<TileDataItem> pieces;
    LevelReport report;
};

// The shipped levels of a mode, read once for the whole program.
const std::vector<Level>& shipped(GameStage stage) {
    // One entry per mode, filled when that mode is first asked for. A std::map doesn't move its
    // entries, so a test may hold the reference for one mode while the other mode is being added.
    static std::map<GameStage, std::vector<Level>> levels;
    auto it = levels.find(stage);
    if (it != levels.end())
        return it->second;
    static GameDataManager reader;
    static bool loaded = false;
    if (!loaded) {
        reader.loadGameLevelData();
        loaded = true;
    }
    // The two getters below get only an index, so the mode reaches them through this global. It is
    // put back after the loop, so asking for a mode's levels doesn't change the mode a test runs
    // in.
    const GameStage saved = Common::gameStage;
    Common::gameStage = stage;
    std::vector<Level> out;
    for (int i = 0; i < Common::levelCount(stage); ++i) {
        auto map = reader.getMapByLevel(i);
        auto pieces = reader.getTilesByLevel(i);
        // A level without its map or pieces ends the list. The indices before it stay right, and
        // the gap shows as a wrong size in EveryModeHasAllItsLevels.
        if (!map || !pieces)
            break;
        Level level{*map, *pieces, {}};
        level.report = LevelSolver::analyse(level.map, level.pieces, 10000);
        out.push_back(std::move(level));
    }
    Common::gameStage = saved;
    // The returned reference is to the vector inside the map; `out` has been moved from by then.
    return levels.emplace(stage, std::move(out)).first->second;
}

// Commas part the rows of a shape, so there is one row more than commas: "111,110" gives 2. Blank
// rows count too: "010,000,100" gives 3.
int pieceRows(const TileDataItem& piece) {
    return static_cast<int>(std::count(piece.str.begin(), piece.str.end(), ',')) + 1;
}

// The numbers are written out because shipped() itself loops up to levelCount: compared with that,
// a changed count would agree with itself.
TEST(ShippedLevelsTest, EveryModeHasAllItsLevels) {
    EXPECT_EQ(shipped(GameStage::eEasy).size(), 90u);
    EXPECT_EQ(shipped(GameStage::eHard).size(), 21u);
}

// Indices start at 0, so levelCount is the first index past the end. Both getters must answer it
// with an empty result.
TEST(ShippedLevelsTest, NoLevelLiesBeyondTheCount) {
    GameDataManager reader;
    reader.loadGameLevelData();
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        Common::gameStage = stage;
        EXPECT_FALSE(reader.getTilesByLevel(Common::levelCount(stage)));
        EXPECT_FALSE(reader.getMapByLevel(Common::levelCount(stage)));
    }
    // No fixture restores the mode here. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    Common::gameStage = GameStage::eEasy;
}

class ShippedModeTest : public ::testing::TestWithParam<GameStage> {};

// The limit of 6 is on distinctSolutions, since swapping identical pieces raises solutions without
// giving a different board: two equal dominoes on a 1 x 4 strip count as 2 solutions but 1
// distinct one.
TEST_P(ShippedModeTest, EveryLevelIsProvedByTheSolver) {
    const auto& levels = shipped(GetParam());
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelReport& r = levels[i].report;
        EXPECT_TRUE(r.proved()) << "level index " << i << ": " << r.problem;
        EXPECT_GE(r.solutions, 1u) << "level index " << i;
        // A count cut off at its cap is only a lower bound, so the limit on the next line would
        // prove little.
        EXPECT_FALSE(r.capped) << "level index " << i;
        EXPECT_LE(r.distinctSolutions, 6u) << "level index " << i;
    }
}

TEST_P(ShippedModeTest, BoardsAndPiecesKeepToTheirLimits) {
    const bool hard = GetParam() == GameStage::eHard;
    const auto& levels = shipped(GetParam());
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        EXPECT_LE(level.map.size(), hard ? 13u : 10u) << "level index " << i;
        // The first row stands for the width of the whole board; a ragged map is already refused
        // by the solver's proof.
        EXPECT_LE(level.map[0].size(), hard ? 11u : 10u) << "level index " << i;
        EXPECT_GE(level.pieces.size(), 2u) << "level index " << i;
        for (const TileDataItem& piece : level.pieces) {
            // Every layout cell, blanks too, starts on the board, so a piece never hangs off the
            // top or the left.
            EXPECT_GE(piece.row, 0) << "level index " << i;
            EXPECT_GE(piece.col, 0) << "level index " << i;
            EXPECT_LE(pieceRows(piece), 5) << "level index " << i << " " << piece.str;
        }
    }
}

// The mode's name becomes part of the test's name, so stageName may hold only letters, digits and
// underscores, and must differ between the modes.
INSTANTIATE_TEST_SUITE_P(Modes, ShippedModeTest, ::testing::Values(GameStage::eEasy, GameStage::eHard),
                         [](const auto& tested) { return Common::stageName(tested.param); });

TEST(ShippedLevelsTest, NormalModeStartsSmallAndEndsOnFullBoards) {
    const auto& levels = shipped(GameStage::eEasy);
    // The loops below index up to 89, so a shorter list has to end the test here.
    ASSERT_EQ(levels.size(), 90u);
    for (int i = 1; i < 10; ++i) {
        EXPECT_GE(levels[i].pieces.size(), 2u) << "level index " << i;
        EXPECT_LE(levels[i].pieces.size(), 4u) << "level index " << i;
        // This is the area of the enclosing rectangle, missing and filled cells included: 5 x 6
        // just passes.
        EXPECT_LE(levels[i].map.size() * levels[i].map[0].size(), 30u) << "level index " << i;
    }
    size_t fullBoards = 0;
    for (int i = 80; i < 90; ++i) {
        EXPECT_GE(levels[i].pieces.size(), 12u) << "level index " << i;
        // The condition takes in both comparisons, so one side of 10 is enough: a 10 x 8 board
        // counts as full.
        fullBoards += levels[i].map.size() == 10 || levels[i].map[0].size() == 10 ? 1 : 0;
    }
    EXPECT_GE(fullBoards, 5u);
}

// Averages the half-open range from..to. It needs from < to, as an empty range divides zero by
// zero, and `to` no larger than the list.
double meanDifficulty(const std::vector<Level>& levels, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += levels[i].report.difficulty;
    return sum / static_cast<double>(to - from);
}

TEST(ShippedLevelsTest, DifficultyRisesThroughEachMode) {
    const auto& normal = shipped(GameStage::eEasy);
    ASSERT_EQ(normal.size(), 90u);
    // Below any mean of zero or more, so the first block passes even if its levels leave nothing
    // to decide.
    double last = -1;
    // Six blocks of fifteen, 0 to 14 up to 75 to 89. Only the means must rise; a single level may
    // be easier than the one before it.
    for (size_t from = 0; from < 90; from += 15) {
        const double mean = meanDifficulty(normal, from, from + 15);
        EXPECT_GT(mean, last) << "normal levels " << from << " to " << from + 14;
        last = mean;
    }
    const auto& expert = shipped(GameStage::eHard);
    ASSERT_EQ(expert.size(), 21u);
    EXPECT_GT(meanDifficulty(expert, 14, 21), meanDifficulty(expert, 0, 7));
    // Expert may lie up to a tenth below the last normal block: against a mean of 40 there, it
    // needs more than 36.
    EXPECT_GT(meanDifficulty(expert, 0, 21), meanDifficulty(normal, 75, 90) * 0.9);
}

TEST(ShippedLevelsTest, ExpertLevelsHaveMoreAndSmallerPiecesAndMoreFilledCells) {
    const auto& normal = shipped(GameStage::eEasy);
    const auto& expert = shipped(GameStage::eHard);
    auto averages = [](const std::vector<Level>& levels, size_t from, size_t to) {
        double pieces = 0, size = 0, filled = 0;
        for (size_t i = from; i < to; ++i) {
            pieces += levels[i].report.pieces;
            // The ratio is taken level by level and then averaged, so a large board weighs no more
            // than a small one: 20 cells in 4 pieces and 90 in 10 give (5 + 9) / 2 = 7.
            size += static_cast<double>(levels[i].report.freeCells) / levels[i].report.pieces;
            filled += levels[i].report.filledCells;
        }
        const double n = static_cast<double>(to - from);
        return std::array<double, 3>{pieces / n, size / n, filled / n};
    };
    const auto lateNormal = averages(normal, 70, 90), all = averages(expert, 0, expert.size());
    EXPECT_GT(all[0], lateNormal[0]);
    EXPECT_LT(all[1], lateNormal[1]);
    EXPECT_GT(all[2], lateNormal[2]);
}

TEST(ShippedLevelsTest, BoardsComeInManyOutlines) {
    // Outlines are told apart by their cells; a mode of rectangles would give very few.
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        size_t notRectangles = 0;
        for (const Level& level : shipped(stage)) {
            bool anyMissing = false;
            for (const auto& row : level.map)
                anyMissing = anyMissing || std::count(row.begin(), row.end(), 0) > 0;
            // Only 0, a missing cell, breaks the rectangle; a filled cell holds 2 and doesn't
            // count.
            notRectangles += anyMissing ? 1 : 0;
        }
        EXPECT_GE(notRectangles, shipped(stage).size() / 2) << Common::stageName(stage);
    }
}

TEST(ShippedLevelsTest, FirstLevelIsTheGuideLevel) {
    const auto& levels = shipped(GameStage::eEasy);
    ASSERT_FALSE(levels.empty());
    const Level& first = levels[0];
    EXPECT_EQ(first.map, LevelGenerator::tutorialLevel().map);
    // With a third piece required, the two the guide walks don't finish the board by themselves.
    ASSERT_GE(first.pieces.size(), 3u);
    // The guide walks these two, in this order; its outlines on the board are drawn for them.
    EXPECT_EQ(first.pieces[0], (TileDataItem{0, 3, "100,100,100"}));
    // This piece covers columns 0 to 2 of row 0 and columns 0 and 1 of row 1; the one before it
    // covers column 3 of rows 0 to 2, so they share no cell.
    EXPECT_EQ(first.pieces[1], (TileDataItem{0, 0, "111,110"}));
    EXPECT_EQ(first.report.distinctSolutions, 1u);
}

TEST(ShippedLevelsTest, PictureLevelsAreRemadeBitForBitByTheGenerator) {
    // Picture levels have a fixed outline, so each can be made again on its own from its plan.
    const auto& levels = shipped(GameStage::eEasy);
    for (int index : {1, 2, 3, 4, 5}) {
        auto made = LevelGenerator::generate(LevelGenerator::normalPlan(index));
        ASSERT_TRUE(made) << "level index " << index;
        EXPECT_EQ(made->map, levels[static_cast<size_t>(index)].map) << "level index " << index;
        // Vectors compare element by element, so the order of the pieces has to match as well as
        // their places.
        EXPECT_EQ(made->pieces, levels[static_cast<size_t>(index)].pieces) << "level index " << index;
    }
}

TEST(ShippedLevelsTest, PictureLevelsHaveAPictureForEveryPieceTile) {
    const auto& levels = shipped(GameStage::eEasy);
    const std::vector<int> pictureLevels = GeniusThemes::levels();
    ASSERT_EQ(pictureLevels.size(), 29u);
    for (int index : pictureLevels) {
        const Level& level = levels[static_cast<size_t>(index)];
        const int rows = static_cast<int>(level.map.size()), cols = static_cast<int>(level.map[0].size());
        // The sheet has ten cells to a row; a wider board would run into the next row's cells.
        ASSERT_LE(cols, 10) << "level index " << index;
        // Picture names count from 1: index 4 reads "5-1" for the sheet and "5-2" for the board.
        const std::string n = std::to_string(index + 1);

        const std::vector<engine::SpritePtr> sheet = engine::Resources::loadSheet("GeniusImages/" + n + "-1");
        ASSERT_EQ(sheet.size(), static_cast<size_t>(rows * 10)) << n;
        // The board's picture is cut into cells of the sheet's size: a tile shows exactly the part
        // of the picture it covers.
        const engine::Vec2 cellPixels = sheet[0]->size();
        // Past the board's columns a row of the list is blank: the sheet holds no empty cells.
        for (int r = 0; r < rows; ++r)
            for (int c = cols; c < 10; ++c)
                EXPECT_EQ(sheet[static_cast<size_t>(r * 10 + c)]->size(), engine::Vec2(1.f)) << n;
        const engine::SpritePtr board = engine::Resources::loadSprite("GeniusImages/" + n + "-2");
        ASSERT_TRUE(board) << n;
        EXPECT_EQ(board->size().x, static_cast<float>(cols) * cellPixels.x) << n;
        EXPECT_EQ(board->size().y, static_cast<float>(rows) * cellPixels.y) << n;
        for (const TileDataItem& piece : level.pieces)
            for (RowAndCol t : LevelSolver::tilesOf(piece.str)) {
                // The piece's corner plus the tile's offset, flattened at ten to a row: a piece at
                // row 0, column 3 with a tile at (2, 0) gives 2 * 10 + 3 = 23.
                const int cell = (piece.row + t.row) * 10 + (piece.col + t.col);
                ASSERT_LT(cell, static_cast<int>(sheet.size())) << n;
                const engine::Sprite& sprite = *sheet[static_cast<size_t>(cell)];
                EXPECT_EQ(sprite.size(), cellPixels);
                // The middle of the cell's image is painted, not left transparent.
                const engine::Texture& tex = *sprite.texture;
                // The sprite's rect lies in the texture, which may be larger than the cell, so the
                // lookup below steps by the texture's width.
                const int x = static_cast<int>(sprite.rect.x + sprite.rect.width / 2),
                          y = static_cast<int>(sprite.rect.y + sprite.rect.height / 2);
                // The lookup counts four bytes to a pixel with alpha as the last, which holds for
                // this format only.
                ASSERT_EQ(tex.format, engine::Texture::Format::RGBA32);
                EXPECT_EQ(tex.pixels[(static_cast<size_t>(y) * tex.width + x) * 4 + 3], 255)
                    << n << " cell " << cell;
            }
    }
}

} // namespace
