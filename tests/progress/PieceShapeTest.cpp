// PieceShape: a shape text read into layout cells, and which texts the game accepts.
#include "progress/PieceShape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PieceShapeTest, IllustratedShapeHasFourTilesAndTwoBlanks) {
    const PieceShape shape("110,011");
    // The fields are row, column, position in the text and whether the cell is blank. The position
    // counts the comma as well: in 110,011 the comma is character 3, so the second row starts at 4
    // and not at 3.
    EXPECT_EQ(shape.cells(), (std::vector<LayoutCell>{{0, 0, 0, false},
                                                      {0, 1, 1, false},
                                                      {0, 2, 2, true},
                                                      {1, 0, 4, true},
                                                      {1, 1, 5, false},
                                                      {1, 2, 6, false}}));
    EXPECT_EQ(shape.tiles(), (std::vector<LayoutCell>{
                                 {0, 0, 0, false}, {0, 1, 1, false}, {1, 1, 5, false}, {1, 2, 6, false}}));
    EXPECT_EQ(shape.rowCount(), 2);
    EXPECT_EQ(shape.lastRowWidth(), 3);
}

TEST(PieceShapeTest, AnyCharacterOtherThanZeroIsATile) {
    const PieceShape shape("a0x");
    ASSERT_EQ(shape.tiles().size(), 2u);
    // The blank in the middle still takes up column 1, so x is the second tile but stands in
    // column 2.
    EXPECT_EQ(shape.tiles()[1].col, 2);
}

TEST(PieceShapeTest, ATrailingCommaOpensAnEmptyRow) {
    // The constructor reads such a text without refusing it and reports a last row of width 0.
    // Turning it down is the job of isValid, which gives "a row of 0 cells" as the reason below.
    const PieceShape shape("111,");
    EXPECT_EQ(shape.rowCount(), 2);
    EXPECT_EQ(shape.lastRowWidth(), 0);
    EXPECT_EQ(shape.cells().size(), 3u);
}

struct ValidityCase {
    const char* str;
    bool valid;
    const char* why; // a part of the reason for a refused shape
};

TEST(PieceShapeTest, AcceptsRowsOfThreeWithATile) {
    const ValidityCase cases[] = {
        {"111", true, ""},
        {"010,000,100", true, ""},
        {"110,011", true, ""},
        {"", false, "empty"},
        {"000", false, "no tile"},
        {"000,000", false, "no tile"},
        {"11,111", false, "a row of 2 cells"},
        {"111,1111", false, "a row of 4 cells"},
        {"111,", false, "a row of 0 cells"},
        {",111", false, "a row of 0 cells"},
    };
    for (const ValidityCase& c : cases) {
        std::string why;
        EXPECT_EQ(PieceShape::isValid(c.str, &why), c.valid) << '"' << c.str << '"';
        // Searching for an empty text succeeds at position 0, so this check says nothing about
        // accepted shapes; the test for an empty reason below covers them.
        EXPECT_NE(why.find(c.why), std::string::npos) << '"' << c.str << "\": " << why;
        if (c.valid) {
            EXPECT_TRUE(why.empty()) << c.str;
        }
    }
}

} // namespace
