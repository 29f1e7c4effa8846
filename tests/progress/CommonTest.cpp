// Common: the mode name, the level tables and the globals' values on first use.
#include "progress/Common.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ModeName {
    GameStage stage;
    const char* name;
};

class ModeNameTest : public ::testing::TestWithParam<ModeName> {};

// The mode is a global shared by the tests of this program, so it is put back afterwards. A failed
// EXPECT does not leave the function, so the restoring line still runs.
TEST_P(ModeNameTest, ModeNameFollowsTheMode) {
    const GameStage saved = Common::gameStage;
    Common::gameStage = GetParam().stage;
    EXPECT_EQ(Common::getModeName(), GetParam().name);
    Common::gameStage = saved;
}

// The last case casts a number that has no enumerator here; it must give an empty name, as the
// picture-piece mode does.
INSTANTIATE_TEST_SUITE_P(Modes, ModeNameTest,
                         ::testing::Values(ModeName{GameStage::eEasy, "Easy"},
                                           ModeName{GameStage::eHard, "Hard"},
                                           ModeName{GameStage::eQiQiaoBan, ""},
                                           ModeName{static_cast<GameStage>(7), ""}));

// The mode name is empty here, so a location built as name + "_next_lvl_" + level begins with the
// underscore.
TEST(CommonTest, LocationBuiltInPicturePieceModeStartsWithItsSecondPart) {
    Common::gameStage = GameStage::eQiQiaoBan;
    EXPECT_EQ(Common::getModeName() + "_next_lvl_" + std::to_string(5), "_next_lvl_5");
    Common::gameStage = GameStage::eEasy;
}

struct Membership {
    int level;
    bool genius;
};

class GeniusMembershipTest : public ::testing::TestWithParam<Membership> {};

TEST_P(GeniusMembershipTest, MembershipOfTheGeniusTable) {
    EXPECT_EQ(Common::isInGeniusLevelArray(GetParam().level), GetParam().genius)
        << "level " << GetParam().level;
}

// The cases include neighbours on both sides of the table's edge: 36 is out and 37 in, 73 is in
// and 74 out. Level 0 and a negative level are simply not members.
INSTANTIATE_TEST_SUITE_P(Levels, GeniusMembershipTest,
                         ::testing::Values(Membership{21, true}, Membership{23, false}, Membership{37, true},
                                           Membership{36, false}, Membership{0, false}, Membership{1, true},
                                           Membership{22, true}, Membership{73, true}, Membership{74, false},
                                           Membership{-1, false}));

// Level 21 fills two entries of the table but is one level, so entries and distinct levels must be
// counted separately.
TEST(CommonTest, GeniusTableHoldsTwentyOneTwiceAndTwentyNineLevels) {
    int twentyOnes = 0;
    for (int v : Common::GENIUS_LEVEL_ARRAY)
        twentyOnes += v == 21 ? 1 : 0;
    EXPECT_EQ(twentyOnes, 2);
    EXPECT_EQ(Common::GENIUS_LEVEL_ARRAY[20], 21); // the 21st and 23rd entries
    EXPECT_EQ(Common::GENIUS_LEVEL_ARRAY[22], 21);
    int distinct = 0;
    // Asks about levels 0 to 89, the range of the normal mode, so a repeated entry adds only one
    // to the sum.
    for (int level = 0; level < 90; ++level)
        distinct += Common::isInGeniusLevelArray(level) ? 1 : 0;
    EXPECT_EQ(distinct, 29);
}

// Values that name no mode, below or above the enumerators, have zero levels, so no level index is
// in range for them.
TEST(CommonTest, LevelCountsPerMode) {
    EXPECT_EQ(Common::levelCount(GameStage::eEasy), 90);
    EXPECT_EQ(Common::levelCount(GameStage::eHard), 21);
    EXPECT_EQ(Common::levelCount(GameStage::eQiQiaoBan), 1);
    EXPECT_EQ(Common::levelCount(static_cast<GameStage>(3)), 0);
    EXPECT_EQ(Common::levelCount(static_cast<GameStage>(-1)), 0);
}

TEST(CommonTest, StageNamesAreTheEnumeratorNames) {
    EXPECT_EQ(Common::stageName(GameStage::eEasy), "eEasy");
    EXPECT_EQ(Common::stageName(GameStage::eHard), "eHard");
    EXPECT_EQ(Common::stageName(GameStage::eQiQiaoBan), "eQiQiaoBan");
}

// Runs in a fresh copy of the test program, so no other test has touched the globals yet.
TEST(CommonDeathTest, GlobalsHoldTheirStartValuesOnFirstUse) {
    // The "threadsafe" style starts the program again for the child. The "fast" style would fork
    // this process, with the globals as earlier tests left them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An EXPECT failing in the child would not be counted by the parent, so the result travels in
    // the exit code.
    EXPECT_EXIT(
        {
            const bool ok = !Common::NO_AD && Common::VIDEO_LEVEL_BEGIN == 1 &&
                            Common::gState == GameState::eReady && !Common::isGeniusLevel &&
                            Common::gameStage == GameStage::eEasy;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
