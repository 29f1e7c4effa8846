// BoolArrayStore: the "True|False" text form in a real preference store.
#include "progress/BoolArrayStore.hpp"

#include "ProgressFixture.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

namespace {

class BoolArrayStoreTest : public ProgressFixture {};

// Bars stand only between elements, so three elements give two bars and none at the end.
TEST_F(BoolArrayStoreTest, ThreeElementsAreJoinedWithBars) {
    ASSERT_TRUE(BoolArrayStore::write("isEasyWin", {false, true, false}));
    EXPECT_EQ(prefs().getString("isEasyWin"), "False|True|False");
}

// Element 4 is the fifth piece. The literal holds the first five and the loop adds the other 85,
// each with its bar in front, which makes 90.
TEST_F(BoolArrayStoreTest, NinetyElementListWithElementFourTrue) {
    std::vector<bool> list(90, false);
    list[4] = true;
    ASSERT_TRUE(BoolArrayStore::write("isEasyOpen2", list));
    std::string expected = "False|False|False|False|True";
    for (int i = 0; i < 85; ++i)
        expected += "|False";
    EXPECT_EQ(prefs().getString("isEasyOpen2"), expected);
    EXPECT_EQ(BoolArrayStore::read("isEasyOpen2"), list);
}

// The refusal shows in the return value alone: an existing text stays as it was, and a key that
// was absent is not created.
TEST_F(BoolArrayStoreTest, EmptyListIsRefusedAndLeavesTheOldList) {
    ASSERT_TRUE(BoolArrayStore::write("isHardWin", {true, true}));
    EXPECT_FALSE(BoolArrayStore::write("isHardWin", {}));
    EXPECT_EQ(prefs().getString("isHardWin"), "True|True");
    EXPECT_FALSE(BoolArrayStore::write("neverWritten", {}));
    EXPECT_FALSE(prefs().hasKey("neverWritten"));
}

// A write that can't reach the file returns false but still changes the value in memory. The test
// follows that value until a later write carries it to the file.
TEST_F(BoolArrayStoreTest, RefusedWriteReturnsFalseAndIsLoggedOnceWithItsKey) {
    ASSERT_TRUE(BoolArrayStore::write("isEasyOpen2", {true, false}));
    {
        // The lock lasts to the end of this block, so writes in here fail and the one after it can
        // succeed.
        StoreLock lock(storeFile());
        ASSERT_TRUE(lock.locked());
        engine::Log::Capture log;
        EXPECT_FALSE(BoolArrayStore::write("isEasyOpen2", {true, true}));
        EXPECT_EQ(log.count("isEasyOpen2"), 1u);
        // The session goes on with the new list; the file still has the old one.
        EXPECT_EQ(BoolArrayStore::read("isEasyOpen2"), (std::vector<bool>{true, true}));
        // The store remembers that it holds a value the file lacks.
        EXPECT_FALSE(prefs().allSaved());
    }
    // Writing a different key succeeds and takes the pending list along. Reopening then proves it,
    // since the text now comes from the file.
    EXPECT_TRUE(BoolArrayStore::write("isEasyWin", {true}));
    reopenStore();
    EXPECT_EQ(prefs().getString("isEasyOpen2"), "True|True");
}

// The second argument is the element value and the third the length of the default list. Without
// them an absent key gives an empty list.
TEST_F(BoolArrayStoreTest, AbsentKeyReadsEmptyOrTheDefaultWithoutStoringIt) {
    EXPECT_TRUE(BoolArrayStore::read("isEasyWin").empty());
    EXPECT_EQ(BoolArrayStore::read("isEasyWin", false, 90), std::vector<bool>(90, false));
    EXPECT_EQ(BoolArrayStore::read("isEasyWin", true, 3), std::vector<bool>(3, true));
    EXPECT_FALSE(prefs().hasKey("isEasyWin"));
}

// The size of 90 applies only to an absent key; a stored list of three is neither padded nor cut.
TEST_F(BoolArrayStoreTest, StoredListKeepsItsLengthWhateverTheDefaultSize) {
    prefs().setString("isEasyWin", "True|False|True");
    EXPECT_EQ(BoolArrayStore::read("isEasyWin", false, 90), (std::vector<bool>{true, false, true}));
}

TEST_F(BoolArrayStoreTest, ReadingIgnoresLetterCase) {
    prefs().setString("isHardOpen2", "TRUE|false|True|fALSE");
    EXPECT_EQ(BoolArrayStore::read("isHardOpen2"), (std::vector<bool>{true, false, true, false}));
}

// Splitting at the bars gives five pieces, and the empty one between two bars counts too. Unknown
// pieces become false instead of being dropped, so later elements keep their index.
TEST_F(BoolArrayStoreTest, UnknownPiecesReadAsFalseAndAreReported) {
    prefs().setString("isEasyOpen2", "True|yes||1|False");
    engine::Log::Capture log;
    EXPECT_EQ(BoolArrayStore::read("isEasyOpen2"), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_TRUE(log.contains("isEasyOpen2"));
}

TEST_F(BoolArrayStoreTest, ListSurvivesReopeningTheStore) {
    const std::vector<bool> list{true, false, false, true, true};
    ASSERT_TRUE(BoolArrayStore::write("isEasyWin", list));
    reopenStore();
    EXPECT_EQ(BoolArrayStore::read("isEasyWin"), list);
}

TEST(BoolArrayCodingTest, EncodeAndDecodeAreInverse) {
    for (const std::vector<bool>& list : {std::vector<bool>{true}, std::vector<bool>{false},
                                          std::vector<bool>{true, true, false, true, false, false}}) {
        // Starts at -1 so that the 0 checked below must have been written by decode, which counts
        // the unknown pieces here.
        int bad = -1;
        EXPECT_EQ(BoolArrayStore::decode(BoolArrayStore::encode(list), &bad), list);
        EXPECT_EQ(bad, 0);
    }
}

} // namespace
