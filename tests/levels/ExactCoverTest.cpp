// ExactCover: known matrices with known solution counts, the cap, the node limit and optional
// columns.
#include "solver/ExactCover.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ExactCoverTest, FindsTheOneSolutionOfTheClassicMatrix) {
    ExactCover cover(7);
    cover.addRow({2, 4, 5});
    cover.addRow({0, 3, 6});
    cover.addRow({1, 2, 5});
    cover.addRow({0, 3});
    cover.addRow({1, 6});
    cover.addRow({3, 4, 6});
    const auto result = cover.solve(100);
    EXPECT_EQ(result.solutions, 1u);
    EXPECT_FALSE(result.capped);
    std::vector<int> rows = result.first;
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{0, 3, 4}));
}

// Domino tilings of a 2 x n strip: a Fibonacci number of them.
ExactCover dominoes(int n) {
    ExactCover cover(2 * n);
    for (int c = 0; c < n; ++c) {
        cover.addRow({c, n + c}); // upright
        if (c + 1 < n) {
            cover.addRow({c, c + 1});         // flat, top row
            cover.addRow({n + c, n + c + 1}); // flat, bottom row
        }
    }
    return cover;
}

struct Strip {
    int length;
    std::uint64_t tilings;
};

class DominoTest : public ::testing::TestWithParam<Strip> {};

TEST_P(DominoTest, CountsEveryTiling) {
    ExactCover cover = dominoes(GetParam().length);
    const auto result = cover.solve(1000000);
    EXPECT_EQ(result.solutions, GetParam().tilings);
    EXPECT_FALSE(result.capped);
}

INSTANTIATE_TEST_SUITE_P(Strips, DominoTest,
                         ::testing::Values(Strip{1, 1}, Strip{2, 2}, Strip{4, 5}, Strip{10, 89},
                                           Strip{20, 10946}));

TEST(ExactCoverTest, CountStopsAtTheCap) {
    ExactCover cover = dominoes(10);
    const auto result = cover.solve(10);
    EXPECT_EQ(result.solutions, 10u);
    EXPECT_TRUE(result.capped);
    // The links are whole again afterwards: a second count finds everything.
    EXPECT_EQ(cover.solve(1000).solutions, 89u);
}

TEST(ExactCoverTest, NodeLimitAbortsTheSearch) {
    ExactCover cover = dominoes(20);
    const auto result = cover.solve(1000000, 50);
    EXPECT_TRUE(result.aborted);
    EXPECT_LE(result.nodes, 50u);
    EXPECT_LT(result.solutions, 10946u);
}

TEST(ExactCoverTest, OptionalColumnIsUsedAtMostOnce) {
    ExactCover cover(2, 1); // columns 0 and 1 exactly once, column 2 at most once
    cover.addRow({0, 2});
    cover.addRow({0});
    cover.addRow({1, 2});
    cover.addRow({1});
    EXPECT_EQ(cover.solve(100).solutions, 3u);
}

TEST(ExactCoverTest, ColumnWithoutRowsHasNoSolution) {
    ExactCover cover(3);
    cover.addRow({0, 1});
    cover.addRow({0});
    const auto result = cover.solve(100);
    EXPECT_EQ(result.solutions, 0u);
    EXPECT_TRUE(result.first.empty());
}

} // namespace
