// LevelParser: slicing a level out of a map text and a pieces document, and refusing malformed
// data without reading outside it (the test build runs under AddressSanitizer).
#include "progress/LevelParser.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// A map text of `count` levels; level i is 2 rows of width 3 whose first cell is (i % 2) + 1,
// so neighbouring blocks differ and a marker digit taken for a cell would show.
std::string mapOfLevels(int count, const std::string& lineBreak = "\n") {
    // A block runs from its own marker to the marker of the next level, so the text is closed by a
    // marker for level count with no rows behind it. Without that marker the last level would be
    // refused, as the MissingNextMarker case below shows. With count 2 the rows are 110 and 012
    // for level 0, then 210 and 012 for level 1.
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += LevelParser::marker(i) + lineBreak;
        text += std::to_string(i % 2 + 1) + "10," + lineBreak + "012," + lineBreak;
    }
    return text + LevelParser::marker(count) + lineBreak;
}

// Has to follow the formula in mapOfLevels: the first cell is 1 for even levels and 2 for odd
// ones, so level 10 gives 110 and 012 while level 11 gives 210 and 012.
MapMatrix expectedOf(int level) {
    return {{level % 2 + 1, 1, 0}, {0, 1, 2}};
}

TEST(LevelParserTest, IllustratedBlockParsesToTwoRowsOfThree) {
    const std::string text = "---lv0---\n110,\n011,\n---lv1---";
    EXPECT_EQ(LevelParser::parseMap(text, 0), (MapMatrix{{1, 1, 0}, {0, 1, 1}}));
}

TEST(LevelParserTest, OneAndTwoDigitMarkersYieldFullRows) {
    const std::string text = mapOfLevels(12);
    // Level 9 starts behind a marker of nine characters and ends at one of ten; levels 10 and 11
    // have two-digit markers on both sides. Assuming one fixed marker length would cut these
    // blocks in the wrong place.
    for (int level : {0, 1, 9, 10, 11})
        EXPECT_EQ(LevelParser::parseMap(text, level), expectedOf(level)) << "level " << level;
}

TEST(LevelParserTest, MarkerOfOneIsNotFoundInsideMarkerOfTen) {
    // Level 1 is missing; its marker must not be matched inside ---lv10---.
    const std::string text = "---lv10---\n111,\n---lv11---\n---lv2---\n";
    // The closing marker ---lv2--- is present, so the refusal has to come from the missing opening
    // marker, and the reason must name that one.
    std::string why;
    EXPECT_FALSE(LevelParser::parseMap(text, 1, &why));
    EXPECT_NE(why.find("---lv1---"), std::string::npos) << why;
}

TEST(LevelParserTest, LastLevelIsReadUpToTheClosingMarker) {
    // Levels count from 0, so the last of 90 is level 89 and the closing marker added by
    // mapOfLevels is ---lv90---.
    const std::string text = mapOfLevels(90);
    EXPECT_EQ(LevelParser::parseMap(text, 89), expectedOf(89));
}

TEST(LevelParserTest, CarriageReturnLineBreaksParseTheSame) {
    const std::string lf = mapOfLevels(12), crlf = mapOfLevels(12, "\r\n");
    for (int level : {0, 5, 10, 11})
        EXPECT_EQ(LevelParser::parseMap(crlf, level), LevelParser::parseMap(lf, level));
}

TEST(LevelParserTest, RowsAfterTheFirstMayWrapAnyWay) {
    // The first row stays whole in all three variants; line breaks move, vanish or multiply behind
    // it. A break inside a later row must not end that row: 01 and 10 on two lines still make
    // 0110.
    const std::string tidy = "---lv0---\n1101,\n0110,\n1111,\n---lv1---\n";
    for (const std::string& text : {std::string("---lv0---\n1101,\n01\n10,11\n11,\n---lv1---\n"),
                                    std::string("---lv0---\n1101,0110,1111,---lv1---"),
                                    std::string("---lv0---\n1101,\n0110,1\n1\n1\n1,\n---lv1---\n")})
        EXPECT_EQ(LevelParser::parseMap(text, 0), LevelParser::parseMap(tidy, 0)) << text;
}

TEST(LevelParserTest, CellsRightBehindTheMarkerAreKept) {
    EXPECT_EQ(LevelParser::parseMap("---lv0---12,21,---lv1---", 0), (MapMatrix{{1, 2}, {2, 1}}));
}

TEST(LevelParserTest, EveryCallBuildsANewMatrix) {
    const std::string text = mapOfLevels(3);
    auto first = LevelParser::parseMap(text, 1);
    // The result may hold no matrix, so it is checked before the write through it.
    ASSERT_TRUE(first);
    (*first)[0][0] = 3;
    // Level 1 starts with cell 2, which the write above turned into 3 in the first result. A
    // second parse has to give 2 again, which would fail if callers shared one stored matrix.
    EXPECT_EQ(LevelParser::parseMap(text, 1), expectedOf(1));
}

struct BadMap {
    // Becomes the suffix of the test's name, so it must be unique in the list and made of letters
    // and digits.
    const char* name;
    // Owns its characters because the 65-cell case is put together at run time.
    std::string text;
    int level;
};

class BadMapTest : public ::testing::TestWithParam<BadMap> {};

TEST_P(BadMapTest, MalformedBlockYieldsNoLevelAndSaysWhy) {
    std::string why;
    EXPECT_FALSE(LevelParser::parseMap(GetParam().text, GetParam().level, &why));
    EXPECT_FALSE(why.empty());
}

// NextMarkerOnlyBefore has both markers in the wrong order, so the closing one must be looked for
// behind the opening one. NegativeLevel has matching markers and a well-formed row for level -1,
// so the refusal must come from the number itself. LastRowWithoutComma shows that a row needs its
// comma even when its cells are complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMapTest,
    ::testing::Values(BadMap{"MissingMarker", "---lv0---\n11,\n---lv1---\n", 3},
                      BadMap{"MissingNextMarker", "---lv0---\n11,\n11,\n", 0},
                      BadMap{"NextMarkerOnlyBefore", "---lv1---\n---lv0---\n11,\n", 0},
                      BadMap{"NoCell", "---lv0---\n,,\n---lv1---", 0},
                      BadMap{"EmptyBlock", "---lv0---\n---lv1---", 0},
                      BadMap{"MarkerAtTheVeryEnd", "---lv0---", 0},
                      BadMap{"LastRowWithoutComma", "---lv0---\n110,\n011\n---lv1---", 0},
                      BadMap{"NoCommaAtAll", "---lv0---\n110\n---lv1---", 0},
                      BadMap{"MoreCellsThanRows", "---lv0---\n11,\n111,\n---lv1---", 0},
                      BadMap{"RowShorterThanTheFirst", "---lv0---\n111,\n11,\n---lv1---", 0},
                      BadMap{"EmptyRowBeforeTheFirst", "---lv0---\n,111,\n---lv1---", 0},
                      BadMap{"WiderThanAnyBoard", "---lv0---\n" + std::string(65, '1') + ",\n---lv1---", 0},
                      BadMap{"NegativeLevel", "---lv-1---\n1,\n---lv0---", -1}, BadMap{"EmptyText", "", 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

// --- pieces ---

TEST(LevelParserTest, PiecesComeInDocumentOrderWithTheirMembers) {
    // The two levels hold different pieces, so reading the wrong entry of the outer array would
    // show. The unknown member "extra" must not cause a refusal.
    const auto doc = nlohmann::json::parse(R"([[{"r":0,"c":0,"str":"110,011"}],
        [{"r":2,"c":1,"str":"111"},{"r":3,"c":4,"str":"010,111","extra":true}]])");
    auto pieces = LevelParser::parseTiles(doc, 1);
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 2u);
    EXPECT_EQ((*pieces)[0], (TileDataItem{2, 1, "111"}));
    EXPECT_EQ((*pieces)[1], (TileDataItem{3, 4, "010,111"}));
}

TEST(LevelParserTest, LevelWithoutPiecesYieldsAnEmptyList) {
    const auto doc = nlohmann::json::parse(R"([[], [{"r":0,"c":0,"str":"100"}]])");
    // An empty list and a refused level are different results: the optional holds a value here,
    // and that value has no pieces.
    auto pieces = LevelParser::parseTiles(doc, 0);
    ASSERT_TRUE(pieces);
    EXPECT_TRUE(pieces->empty());
}

struct BadPieces {
    const char* name;
    // JSON text that the test body parses before the call. It has to be valid JSON, because a
    // syntax error would throw there and parseTiles would not be reached.
    const char* document;
    int level;
};

class BadPiecesTest : public ::testing::TestWithParam<BadPieces> {};

TEST_P(BadPiecesTest, MalformedPiecesYieldNoLevelAndSayWhy) {
    std::string why;
    EXPECT_FALSE(LevelParser::parseTiles(nlohmann::json::parse(GetParam().document), GetParam().level, &why));
    EXPECT_FALSE(why.empty());
}

// Several numbers are picked for what integer arithmetic would do to them. 4294967296 is 2 to the
// power 32 and would turn into row 0 if cut to 32 bits. Row 2147483647 is a valid int, but the
// shape's second row would need one more. A tile's offset inside its shape counts too: 001 from
// column 62 has its tile at 62 + 2 = 64. SecondPieceBad shows that one bad piece refuses the whole
// level, even behind a good one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPiecesTest,
    ::testing::Values(BadPieces{"NotAnArray", R"({"r":0})", 0}, BadPieces{"NullDocument", "null", 0},
                      BadPieces{"LevelPastTheArray", R"([[]])", 1}, BadPieces{"NegativeLevel", R"([[]])", -1},
                      BadPieces{"LevelNotAnArray", R"([{"r":0,"c":0,"str":"1"}])", 0},
                      BadPieces{"PieceNotAnObject", R"([[[0,0,"111"]]])", 0},
                      BadPieces{"RowMissing", R"([[{"c":0,"str":"111"}]])", 0},
                      BadPieces{"RowAsText", R"([[{"r":"0","c":0,"str":"111"}]])", 0},
                      BadPieces{"RowAsFraction", R"([[{"r":1.5,"c":0,"str":"111"}]])", 0},
                      BadPieces{"RowPastThirtyTwoBits", R"([[{"r":4294967296,"c":0,"str":"111"}]])", 0},
                      BadPieces{"RowAtTheLargestInt", R"([[{"r":2147483647,"c":0,"str":"111,111"}]])", 0},
                      BadPieces{"ColumnAtTheSmallestInt", R"([[{"r":0,"c":-2147483648,"str":"111"}]])", 0},
                      BadPieces{"TileAboveTheBoard", R"([[{"r":-1,"c":0,"str":"010,111"}]])", 0},
                      BadPieces{"TilePastTheLargestBoard", R"([[{"r":0,"c":62,"str":"001"}]])", 0},
                      BadPieces{"ShapeAsNumber", R"([[{"r":0,"c":0,"str":111}]])", 0},
                      BadPieces{"ShapeRowOfTwo", R"([[{"r":0,"c":0,"str":"11,111"}]])", 0},
                      BadPieces{"ShapeRowOfFour", R"([[{"r":0,"c":0,"str":"1111"}]])", 0},
                      BadPieces{"ShapeTrailingComma", R"([[{"r":0,"c":0,"str":"111,"}]])", 0},
                      BadPieces{"ShapeEmpty", R"([[{"r":0,"c":0,"str":""}]])", 0},
                      BadPieces{"ShapeAllBlank", R"([[{"r":0,"c":0,"str":"000,000"}]])", 0},
                      BadPieces{"SecondPieceBad", R"([[{"r":0,"c":0,"str":"111"},{"r":0,"c":0}]])", 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(LevelParserTest, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    // The line break between the marker and the row is inside the text and has to survive; the
    // rest of the white space is at the ends.
    EXPECT_EQ(LevelParser::trim(" \r\n\t---lv0---\n1,\n \n"), "---lv0---\n1,");
    EXPECT_EQ(LevelParser::trim(" \n "), "");
    EXPECT_EQ(LevelParser::trim(""), "");
}

} // namespace
