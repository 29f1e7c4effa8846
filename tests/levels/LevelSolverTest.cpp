// LevelSolver: the proof of a level's stored solution, the solution count with identical pieces,
// and the difficulty figure on small boards worked out by hand.
#include "solver/LevelSolver.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LevelSolverTest, TilesOfAShapeLeaveBlanksOut) {
    EXPECT_EQ(LevelSolver::tilesOf("110,011"), (std::vector<RowAndCol>{{0, 0}, {0, 1}, {1, 1}, {1, 2}}));
    EXPECT_EQ(LevelSolver::tilesOf("010,000,100"), (std::vector<RowAndCol>{{0, 1}, {2, 0}}));
}

TEST(LevelSolverTest, IllustratedLevelIsProved) {
    const MapMatrix map{{1, 1, 0}, {0, 1, 1}};
    const LevelReport report = LevelSolver::analyse(map, {{0, 0, "110,011"}});
    EXPECT_TRUE(report.proved()) << report.problem;
    EXPECT_EQ(report.solutions, 1u);
    EXPECT_EQ(report.freeCells, 4);
    EXPECT_DOUBLE_EQ(report.difficulty, 0.0); // one piece with one place: nothing to decide
}

struct Fault {
    const char* name;
    MapMatrix map;
    std::vector<TileDataItem> pieces;
    const char* says;
};

class SolutionFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(SolutionFaultTest, WrongSolutionIsCaught) {
    const std::string problem = LevelSolver::checkSolution(GetParam().map, GetParam().pieces);
    EXPECT_NE(problem.find(GetParam().says), std::string::npos) << problem;
    EXPECT_FALSE(LevelSolver::analyse(GetParam().map, GetParam().pieces).proved());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolutionFaultTest,
    ::testing::Values(Fault{"Overlap", {{1, 1, 1}}, {{0, 0, "110"}, {0, 1, "110"}}, "overlaps"},
                      Fault{"Uncovered", {{1, 1, 1}}, {{0, 0, "110"}}, "left uncovered"},
                      Fault{"FilledCellCovered", {{1, 2, 1}}, {{0, 0, "111"}}, "filled cell"},
                      Fault{"MissingCellCovered", {{1, 0, 1}}, {{0, 0, "111"}}, "missing cell"},
                      Fault{"OffTheRight", {{1, 1}}, {{0, 0, "111"}}, "leaves the board"},
                      Fault{"OffTheTop", {{1, 1, 1}}, {{-1, 0, "111,111"}}, "leaves the board"},
                      Fault{"BadShape", {{1, 1}}, {{0, 0, "11"}}, "three"},
                      Fault{"UnknownCellValue", {{1, 3}}, {{0, 0, "110"}}, "holds 3"},
                      Fault{"RaggedMap", {{1, 1}, {1}}, {{0, 0, "110"}}, "not as wide"},
                      Fault{"EmptyMap", {}, {}, "no rows"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(LevelSolverTest, BlankFirstCellMayLieOnAMissingCell) {
    const MapMatrix map{{0, 1, 0}, {1, 1, 1}};
    EXPECT_TRUE(LevelSolver::analyse(map, {{0, 0, "010,111"}}).proved());
}

TEST(LevelSolverTest, IdenticalPiecesCountAsOneSolution) {
    // Two dominoes on a 1 x 4 strip: swapping them gives the same board.
    const LevelReport report = LevelSolver::analyse({{1, 1, 1, 1}}, {{0, 0, "110"}, {0, 2, "110"}});
    ASSERT_TRUE(report.proved());
    EXPECT_EQ(report.solutions, 2u);
    EXPECT_EQ(report.distinctSolutions, 1u);
    // Each domino fits in 3 places: log2(3) + log2(3) bits of choice less log2(1).
    EXPECT_NEAR(report.difficulty, 2 * std::log2(3.0), 1e-9);
    EXPECT_EQ(report.placements, 6u);
}

TEST(LevelSolverTest, TwoWaysToFillABoardAreBothFound) {
    // A bar and a square on a 2 x 3 board.
    const MapMatrix map{{1, 1, 1}, {1, 1, 1}};
    const std::vector<TileDataItem> pieces{{0, 0, "100,100"}, {0, 1, "110,110"}};
    const LevelReport report = LevelSolver::analyse(map, pieces);
    ASSERT_TRUE(report.proved());
    EXPECT_EQ(report.solutions, 2u); // the bar on the left or on the right
    EXPECT_EQ(report.distinctSolutions, 2u);
    EXPECT_NEAR(report.difficulty, std::log2(3.0) + std::log2(2.0) - 1.0, 1e-9);
}

TEST(LevelSolverTest, FilledCellsAreNeverCovered) {
    const MapMatrix map{{1, 1, 1}, {1, 2, 1}};
    const std::vector<TileDataItem> pieces{{0, 0, "111,100"}, {1, 2, "100"}};
    const LevelReport report = LevelSolver::analyse(map, pieces);
    ASSERT_TRUE(report.proved()) << report.problem;
    EXPECT_EQ(report.filledCells, 1);
    EXPECT_EQ(report.solutions, 1u);
}

} // namespace
