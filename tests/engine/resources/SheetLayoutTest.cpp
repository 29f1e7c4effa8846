// SheetLayout: the two forms of a sheet description, reading order, and descriptions that cannot
// fit their image.
#include "engine/resources/SheetLayout.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using nlohmann::json;

namespace {

// Cells are 700/10 by 355/5, so 70 by 71 pixels. Index 42 falls in column 42 % 10 = 2 and row 42 /
// 10 = 4, hence x 140 and y 284. The count of 43 leaves off the last seven of the 50 cells.
TEST(SheetLayout, GridOfTenPerRowIsRowMajor) {
    std::string why;
    auto rects = SheetLayout::parse(json::parse(R"({"columns": 10, "rows": 5, "count": 43})"), 700, 355, why);
    ASSERT_TRUE(rects) << why;
    ASSERT_EQ(rects->size(), 43u);
    EXPECT_EQ((*rects)[0], (Rect{0, 0, 70, 71}));
    EXPECT_EQ((*rects)[9], (Rect{630, 0, 70, 71}));
    EXPECT_EQ((*rects)[10], (Rect{0, 71, 70, 71})) << "image 10 starts the second board row";
    EXPECT_EQ((*rects)[42], (Rect{140, 284, 70, 71}));
}

// With a stride, the list holds stride times rows entries, here 5 * 2 = 10, while the cell size
// still comes from the columns: 30/3 by 20/2. Indices 3, 4, 8 and 9 have no cell in the image and
// must come back as default rects, so that later indices keep their place.
TEST(SheetLayout, AStrideListsBlanksPastTheImagesColumns) {
    // A board of three columns in a list of five to a row.
    std::string why;
    auto rects = SheetLayout::parse(json::parse(R"({"columns": 3, "rows": 2, "stride": 5})"), 30, 20, why);
    ASSERT_TRUE(rects) << why;
    ASSERT_EQ(rects->size(), 10u);
    EXPECT_EQ((*rects)[2], (Rect{20, 0, 10, 10}));
    EXPECT_EQ((*rects)[3], Rect{});
    EXPECT_EQ((*rects)[4], Rect{});
    EXPECT_EQ((*rects)[5], (Rect{0, 10, 10, 10})) << "the second row starts at the list's sixth";
    EXPECT_EQ((*rects)[9], Rect{});
    // The count is taken over the list with its blanks: 6 keeps the first row's three cells, its
    // two blanks and the first cell of the second row.
    auto counted =
        SheetLayout::parse(json::parse(R"({"columns": 3, "rows": 2, "stride": 5, "count": 6})"), 30, 20, why);
    ASSERT_TRUE(counted) << why;
    EXPECT_EQ(counted->size(), 6u);
}

TEST(SheetLayout, GridWithoutCountTakesEveryCell) {
    std::string why;
    auto rects = SheetLayout::parse(json::parse(R"({"columns": 3, "rows": 2})"), 30, 20, why);
    ASSERT_TRUE(rects) << why;
    EXPECT_EQ(rects->size(), 6u);
}

// Sorting by y and then x would put (50, 0) ahead of (0, 1). Tops a pixel apart must count as one
// row, which is then read left to right.
TEST(SheetLayout, UnevenRowsOfRectsStillReadAsRows) {
    std::string why;
    // Second row: one rect a pixel higher than the other; the first row listed last.
    auto rects = SheetLayout::parse(
        json::parse(R"({"rects": [[50, 41, 40, 40], [0, 40, 40, 40], [50, 0, 40, 40], [0, 1, 40, 38]]})"),
        100, 100, why);
    ASSERT_TRUE(rects) << why;
    ASSERT_EQ(rects->size(), 4u);
    EXPECT_EQ((*rects)[0].x, 0);
    EXPECT_EQ((*rects)[0].y, 1);
    EXPECT_EQ((*rects)[1].x, 50);
    EXPECT_EQ((*rects)[1].y, 0);
    EXPECT_EQ((*rects)[2].x, 0);
    EXPECT_EQ((*rects)[3].x, 50);
    EXPECT_EQ((*rects)[3].y, 41);
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits.
// The last field is a substring looked for in the reason.
struct BadSheet {
    const char* label;
    const char* description;
    const char* mentions;
};

class BadSheets : public ::testing::TestWithParam<BadSheet> {};

// The 40 by 20 image sets the limits for each case: 41 columns outnumber its pixels across, and a
// rect at x 30 with width 20 ends at 50.
TEST_P(BadSheets, AreRefusedWithTheReason) {
    std::string why;
    auto rects = SheetLayout::parse(json::parse(GetParam().description), 40, 20, why);
    EXPECT_FALSE(rects);
    EXPECT_NE(why.find(GetParam().mentions), std::string::npos) << why;
}

// The count cases sit one past the limit: 9 against 4 * 2 cells, and 11 against 5 * 2 entries once
// a stride widens the list.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, BadSheets,
    ::testing::Values(
        BadSheet{"ZeroColumns", R"({"columns": 0, "rows": 2})", "positive"},
        BadSheet{"CountAboveCells", R"({"columns": 4, "rows": 2, "count": 9})", "count"},
        BadSheet{"NegativeCount", R"({"columns": 4, "rows": 2, "count": -1})", "count"},
        BadSheet{"ColumnsAsText", R"({"columns": "4", "rows": 2})", "columns"},
        BadSheet{"MoreCellsThanPixels", R"({"columns": 41, "rows": 1})", "more cells"},
        BadSheet{"StrideBelowColumns", R"({"columns": 4, "rows": 2, "stride": 3})", "stride"},
        BadSheet{"StrideBeyondPixels", R"({"columns": 4, "rows": 2, "stride": 41})", "stride"},
        BadSheet{"CountAboveStride", R"({"columns": 4, "rows": 2, "stride": 5, "count": 11})", "count"},
        BadSheet{"StrideWithRects", R"({"rects": [[0, 0, 10, 10]], "stride": 2})", "not both"},
        BadSheet{"NoColumns", R"({"rows": 2})", "columns"},
        BadSheet{"RectPastTheEdge", R"({"rects": [[30, 0, 20, 10]]})", "inside"},
        BadSheet{"EmptyRect", R"({"rects": [[0, 0, 0, 10]]})", "inside"},
        BadSheet{"RectOfThreeNumbers", R"({"rects": [[0, 0, 10]]})", "[x, y, w, h]"},
        BadSheet{"BothForms", R"({"rects": [[0, 0, 10, 10]], "columns": 2, "rows": 1})", "not both"},
        BadSheet{"MisspelledKey", R"({"colums": 4, "rows": 2})", "colums"},
        BadSheet{"NotAnObject", R"([1, 2])", "object"}),
    [](const auto& tested) { return std::string(tested.param.label); });

} // namespace
