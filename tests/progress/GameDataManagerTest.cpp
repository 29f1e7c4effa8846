// GameDataManager: every saved property against its key and default in a real SQLite store, the
// current-level cache and its setter rules, and the one instance.
#include "progress/GameDataManager.hpp"

#include "ProgressFixture.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Each test gets its own store object, so no current level cached by one test is seen by the next.
// The tests write through the store and read through prefs(), or the other way round, which pins
// the key names and stored forms as well as the values.
class GameDataManagerTest : public ProgressFixture {
protected:
    GameDataManager store;
};

TEST_F(GameDataManagerTest, FreshInstallReadsTheDefaults) {
    EXPECT_TRUE(store.soundon());
    EXPECT_EQ(store.coins(), 0);
    // This default is 1, unlike the zeros of the other counters here.
    EXPECT_EQ(store.coinsOneDay(), 1);
    EXPECT_EQ(store.signDay(), 0);
    EXPECT_EQ(store.lastSignedDate(), "");
    // The default is the four-letter text "null", so a caller has to compare with that word and
    // not test for an empty string.
    EXPECT_EQ(store.saveChallengeGameStage(), "null");
    EXPECT_FALSE(store.isGuided());
    EXPECT_FALSE(store.isEasyOpen());
    EXPECT_EQ(store.isEasyOpen2(), std::vector<bool>(90, false));
    EXPECT_EQ(store.isHardOpen2(), std::vector<bool>(21, false));
    EXPECT_EQ(store.isEasyWin(), std::vector<bool>(90, false));
    EXPECT_EQ(store.isHardWin(), std::vector<bool>(90, false));
    EXPECT_EQ(store.curLevel2(), 0);
    EXPECT_EQ(store.maxOpen(), 0);
    // The current level and the highest open one depend on the mode, so their defaults are read
    // again for expert.
    Common::gameStage = GameStage::eHard;
    EXPECT_EQ(store.curLevel2(), 0);
    EXPECT_EQ(store.maxOpen(), 0);
}

TEST_F(GameDataManagerTest, ReadingDefaultsStoresNothing) {
    (void)store.soundon(), (void)store.coins(), (void)store.coinsOneDay(), (void)store.isEasyWin();
    (void)store.curLevel2(), (void)store.maxOpen(), (void)store.saveChallengeGameStage();
    // A getter that saved its own default would make a fresh install look like stored progress,
    // and hasKey could no longer tell them apart. The key "hardlevel" is the one curLevel2 reads
    // in the normal mode.
    for (const char* key :
         {"soundon", "coins", "coinsOneDay", "isEasyWin", "hardlevel", "maxopen", "saveChallengeGameStage"})
        EXPECT_FALSE(prefs().hasKey(key)) << key;
}

// One row of the tables below. The members are std::functions, so pointers to member functions fit
// and are called with the store as first argument; whatever a setter returns is dropped.
struct IntProperty {
    const char* key;
    std::function<int(GameDataManager&)> get;
    std::function<void(GameDataManager&, int)> set;
};

// ProgressFixture already brings the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring that base a second time.
class IntPropertyTest : public ProgressFixture, public ::testing::WithParamInterface<IntProperty> {};

TEST_P(IntPropertyTest, SetterWritesItsKeyAndGetterReadsIt) {
    GameDataManager store;
    GetParam().set(store, 5);
    // The fallback of -99 differs from the value written, so a setter that used another key shows
    // up as -99.
    EXPECT_EQ(prefs().getInt(GetParam().key, -99), 5);
    // Written past the store and with another number than the 5 above, so the getter passes only
    // if it reads this key now, not a value the setter left in the object.
    prefs().setInt(GetParam().key, 3);
    EXPECT_EQ(GetParam().get(store), 3);
}

// The test sets no mode, so the "maxopen" row holds only while the normal mode is current; the
// other modes use other keys. The values 5 and 3 also suit "signday", where the setter would turn
// a 7 into 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, IntPropertyTest,
    ::testing::Values(IntProperty{"coins", &GameDataManager::coins, &GameDataManager::setCoins},
                      IntProperty{"coinsOneDay", &GameDataManager::coinsOneDay,
                                  &GameDataManager::setCoinsOneDay},
                      IntProperty{"signday", &GameDataManager::signDay, &GameDataManager::setSignDay},
                      IntProperty{"maxopen", &GameDataManager::maxOpen, &GameDataManager::setMaxOpen}),
    [](const auto& tested) { return std::string(tested.param.key); });

// The keys the screens, the rewards and the board own are written through the store as well.
INSTANTIATE_TEST_SUITE_P(
    OwnersKeys, IntPropertyTest,
    ::testing::Values(
        IntProperty{"continueChallenge", &GameDataManager::continueChallenge,
                    &GameDataManager::setContinueChallenge},
        IntProperty{"saveChallengeLevel", &GameDataManager::saveChallengeLevel,
                    &GameDataManager::setSaveChallengeLevel},
        IntProperty{"isChallengeSuccess", &GameDataManager::isChallengeSuccess,
                    &GameDataManager::setIsChallengeSuccess},
        IntProperty{"JudgeDay", &GameDataManager::JudgeDay, &GameDataManager::setJudgeDay},
        IntProperty{"signCycles", &GameDataManager::signCycles, &GameDataManager::setSignCycles},
        IntProperty{"DayId", &GameDataManager::DayId, &GameDataManager::setDayId},
        IntProperty{"isDayMax", &GameDataManager::isDayMax, &GameDataManager::setIsDayMax},
        IntProperty{"NormalId", &GameDataManager::NormalId, &GameDataManager::setNormalId},
        IntProperty{"isNormalIdMax", &GameDataManager::isNormalIdMax, &GameDataManager::setIsNormalIdMax},
        IntProperty{"DifficultId", &GameDataManager::DifficultId, &GameDataManager::setDifficultId},
        IntProperty{"isDifficultIdMax", &GameDataManager::isDifficultIdMax,
                    &GameDataManager::setIsDifficultIdMax},
        IntProperty{"isSumlevelMax", &GameDataManager::isSumlevelMax, &GameDataManager::setIsSumlevelMax},
        IntProperty{"PromptId", &GameDataManager::PromptId, &GameDataManager::setPromptId},
        IntProperty{"isPromptIdMax", &GameDataManager::isPromptIdMax, &GameDataManager::setIsPromptIdMax},
        IntProperty{"PromptNum", &GameDataManager::PromptNum, &GameDataManager::setPromptNum}),
    [](const auto& tested) { return std::string(tested.param.key); });

// The getter takes a const store, so a getter that isn't const can't be put in this table. Of the
// keys listed, only "deduplication" has no row in the setter tables above.
struct ReadOnlyInt {
    const char* key;
    std::function<int(const GameDataManager&)> get;
};

class ReadOnlyIntTest : public ProgressFixture, public ::testing::WithParamInterface<ReadOnlyInt> {};

// The same store object is read before and after the key is written. A getter that kept its first
// answer, as curLevel2 does, would still say 0 at the second read.
TEST_P(ReadOnlyIntTest, ReadsItsKeyWithDefaultZero) {
    GameDataManager store;
    EXPECT_EQ(GetParam().get(store), 0);
    prefs().setInt(GetParam().key, 7);
    EXPECT_EQ(GetParam().get(store), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadOnlyIntTest,
    ::testing::Values(ReadOnlyInt{"continueChallenge", &GameDataManager::continueChallenge},
                      ReadOnlyInt{"saveChallengeLevel", &GameDataManager::saveChallengeLevel},
                      ReadOnlyInt{"isChallengeSuccess", &GameDataManager::isChallengeSuccess},
                      ReadOnlyInt{"deduplication", &GameDataManager::deduplication},
                      ReadOnlyInt{"DayId", &GameDataManager::DayId},
                      ReadOnlyInt{"isDayMax", &GameDataManager::isDayMax},
                      ReadOnlyInt{"NormalId", &GameDataManager::NormalId},
                      ReadOnlyInt{"isNormalIdMax", &GameDataManager::isNormalIdMax},
                      ReadOnlyInt{"DifficultId", &GameDataManager::DifficultId},
                      ReadOnlyInt{"isDifficultIdMax", &GameDataManager::isDifficultIdMax},
                      ReadOnlyInt{"isSumlevelMax", &GameDataManager::isSumlevelMax},
                      ReadOnlyInt{"PromptId", &GameDataManager::PromptId},
                      ReadOnlyInt{"isPromptIdMax", &GameDataManager::isPromptIdMax},
                      ReadOnlyInt{"PromptNum", &GameDataManager::PromptNum}),
    [](const auto& tested) { return std::string(tested.param.key); });

struct BoolProperty {
    const char* key;
    // What the getter gives while the key is absent. It is checked first, before the test writes
    // the key.
    bool fallback;
    std::function<bool(const GameDataManager&)> get;
    std::function<void(GameDataManager&, bool)> set;
};

class BoolPropertyTest : public ProgressFixture, public ::testing::WithParamInterface<BoolProperty> {};

TEST_P(BoolPropertyTest, StoredAsOneOrZeroAndTrueOnlyForOne) {
    GameDataManager store;
    EXPECT_EQ(GetParam().get(store), GetParam().fallback);
    GetParam().set(store, true);
    EXPECT_EQ(prefs().getInt(GetParam().key, -99), 1);
    GetParam().set(store, false);
    EXPECT_EQ(prefs().getInt(GetParam().key, -99), 0);
    // Only 1 means true. A getter written as "not zero" would pass for 0 and 1 but fail here for 2
    // and -1.
    for (int stored : {2, -1, 0}) {
        prefs().setInt(GetParam().key, stored);
        EXPECT_FALSE(GetParam().get(store)) << "stored " << stored;
    }
    // Ends on a true value written past the setter, so a getter stuck on false can't pass the loop
    // above unnoticed.
    prefs().setInt(GetParam().key, 1);
    EXPECT_TRUE(GetParam().get(store));
}

INSTANTIATE_TEST_SUITE_P(Keys, BoolPropertyTest,
                         ::testing::Values(BoolProperty{"soundon", true, &GameDataManager::soundon,
                                                        &GameDataManager::setSoundon},
                                           BoolProperty{"isGuided", false, &GameDataManager::isGuided,
                                                        &GameDataManager::setIsGuided},
                                           BoolProperty{"isEasyOpen", false, &GameDataManager::isEasyOpen,
                                                        &GameDataManager::setIsEasyOpen}),
                         [](const auto& tested) { return std::string(tested.param.key); });

// With this key the default is true, so the test also shows that a stored number other than 1
// isn't taken for a missing value: the default is for an absent key only.
TEST_F(GameDataManagerTest, StoredTwoUnderSoundonMeansSoundOff) {
    prefs().setInt("soundon", 2);
    EXPECT_FALSE(store.soundon());
}

TEST_F(GameDataManagerTest, TextPropertiesUseTheirKeys) {
    // One text property is checked from setter to key and the other from key to getter; the next
    // test covers the second one's setter.
    store.setLastSignedDate("20240131");
    EXPECT_EQ(prefs().getString("lastSignedDate"), "20240131");
    prefs().setString("saveChallengeGameStage", "hard");
    EXPECT_EQ(store.saveChallengeGameStage(), "hard");
}

TEST_F(GameDataManagerTest, ChallengeModeIsWrittenUnderItsKey) {
    store.setSaveChallengeGameStage("easy");
    EXPECT_EQ(prefs().getString("saveChallengeGameStage"), "easy");
}

// The mode's lists: the normal mode's own, the expert lists in every other mode.
TEST_F(GameDataManagerTest, ModeListsAreWrittenUnderTheModesKeys) {
    struct Case {
        GameStage stage;
        const char* openKey;
        const char* winKey;
    };
    // The third mode shares the expert keys, so its pass overwrites what the expert pass stored. A
    // key added for one of them must not be assumed to be free of the other.
    for (const Case& c : {Case{GameStage::eEasy, "isEasyOpen2", "isEasyWin"},
                          Case{GameStage::eHard, "isHardOpen2", "isHardWin"},
                          Case{GameStage::eQiQiaoBan, "isHardOpen2", "isHardWin"}}) {
        // The list setters and getters take no mode; they choose their key from this global, so it
        // has to be set before them.
        Common::gameStage = c.stage;
        EXPECT_TRUE(store.setOpenList({true, false}));
        EXPECT_TRUE(store.setWinList({false, true, true}));
        // A list is stored as the words True and False joined by a bar, without padding: two
        // entries written are two entries read back, whatever the number of levels.
        EXPECT_EQ(prefs().getString(c.openKey), "True|False") << c.openKey;
        EXPECT_EQ(prefs().getString(c.winKey), "False|True|True") << c.winKey;
        EXPECT_EQ(store.openList(), (std::vector<bool>{true, false})) << c.openKey;
        EXPECT_EQ(store.winList(), (std::vector<bool>{false, true, true})) << c.winKey;
        // The refusal returns false and must leave the earlier list in place, as the next line
        // checks; an empty list written here would wipe the mode's progress.
        EXPECT_FALSE(store.setOpenList({})) << "an empty list is refused";
        EXPECT_EQ(store.openList(), (std::vector<bool>{true, false})) << c.openKey;
    }
    Common::gameStage = GameStage::eEasy;
    // Unlike setWinList, this setter names its list itself, so it writes the expert key although
    // the normal mode is current. The normal list read below is still the one from the loop's
    // first pass.
    EXPECT_TRUE(store.setIsHardWin({true}));
    EXPECT_EQ(store.isHardWin(), std::vector<bool>{true});
    EXPECT_EQ(store.winList(), (std::vector<bool>{false, true, true})) << "the normal mode's list is apart";
}

TEST_F(GameDataManagerTest, RefusedWritesAreReportedAndLoggedOnceWithTheirKey) {
    // While this lock is held, writes to the store's file are refused. If it couldn't be taken,
    // the writes would succeed and there would be no message to count, so the test stops.
    StoreLock lock(storeFile());
    ASSERT_TRUE(lock.locked());
    engine::Log::Capture log;
    store.setCoins(40);
    store.setLastSignedDate("20240131");
    // The direct save reports its refusal in the return value too; for the two setters above, the
    // log is what the test looks at.
    EXPECT_FALSE(GameDataManager::saveInt("continueChallenge", 1));
    // The quotes are part of the text searched for, so a message about 'coinsOneDay' isn't counted
    // as one about 'coins'.
    EXPECT_EQ(log.count("'coins'"), 1u);
    EXPECT_EQ(log.count("'lastSignedDate'"), 1u);
    EXPECT_EQ(log.count("'continueChallenge'"), 1u);
}

TEST_F(GameDataManagerTest, CoinsStopAtTheLargestIntegerInsteadOfWrappingRound) {
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    // In the first row the plain sum would be 2147483700, which is 53 more than a 32-bit integer
    // holds. The last row shows that a negative amount is taken off the balance.
    const struct {
        int balance, add, want;
    } cases[] = {
        {2147483600, 100, kMax}, {kMax, 1, kMax}, {kMax - 100, 100, kMax}, {250, 100, 350}, {100, -20, 80}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.add));
        store.setCoins(c.balance);
        // The call returns what was really added, which may be less than asked for: the first row
        // adds 47 of its 100, the second adds 0, and the last gives -20.
        EXPECT_EQ(store.claimCoins(c.add), c.want - c.balance);
        EXPECT_EQ(engine::Prefs::instance().getInt("coins"), c.want);
    }
}

TEST_F(GameDataManagerTest, AClaimIsStoredWithItsCoinsInOneWrite) {
    {
        StoreLock lock(storeFile());
        ASSERT_TRUE(lock.locked());
        engine::Log::Capture log;
        // The callback marks the claim as taken inside the same write as the coins. In two writes,
        // a failure between them could leave coins paid with the claim still open, or the claim
        // used up without its coins.
        store.claimCoins(50, [this] { store.setDayId(1); });
    }
    // Refused together, so the file has neither; kept together, the next write stores both.
    {
        // A second Prefs on the same file shows what was really written, apart from what the
        // shared instance still holds in memory. Here -1 stands for a missing key.
        engine::Prefs file(storeFile());
        EXPECT_EQ(file.getInt("coins", -1), -1);
        EXPECT_EQ(file.getInt("DayId", -1), -1);
    }
    // The lock went with the block above, so the values held back can now be stored. The file is
    // then opened anew, since an object opened earlier would not prove what is on disk.
    EXPECT_TRUE(engine::Prefs::instance().retry());
    engine::Prefs file(storeFile());
    EXPECT_EQ(file.getInt("coins", -1), 50);
    EXPECT_EQ(file.getInt("DayId", -1), 1);
}

// The setter turns a 7 into 0 and keeps 6, so the stored day starts again after the seventh.
TEST_F(GameDataManagerTest, SignDaySevenIsStoredAsZero) {
    store.setSignDay(7);
    EXPECT_EQ(prefs().getInt("signday", -1), 0);
    store.setSignDay(6);
    EXPECT_EQ(prefs().getInt("signday", -1), 6);
}

// A mode with the key its highest open level is kept under. The normal mode has the bare name; the
// other two add their own name to it.
struct MaxOpenKey {
    GameStage stage;
    const char* key;
};

class MaxOpenKeyTest : public ProgressFixture, public ::testing::WithParamInterface<MaxOpenKey> {};

TEST_P(MaxOpenKeyTest, EachModeKeepsItsOwnHighestLevel) {
    GameDataManager store;
    Common::gameStage = GetParam().stage;
    store.setMaxOpen(12);
    EXPECT_EQ(prefs().getInt(GetParam().key, -1), 12);
    // The other keys must be absent, not just different: a setter that wrote its own key and
    // another one would pass the check above.
    for (const char* other : {"maxopen", "maxopen_eHard", "maxopen_eQiQiaoBan"}) {
        // Made into a std::string so that the texts are compared; two char pointers would compare
        // their addresses.
        if (std::string(other) != GetParam().key) {
            EXPECT_FALSE(prefs().hasKey(other)) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MaxOpenKeyTest,
                         ::testing::Values(MaxOpenKey{GameStage::eEasy, "maxopen"},
                                           MaxOpenKey{GameStage::eHard, "maxopen_eHard"},
                                           MaxOpenKey{GameStage::eQiQiaoBan, "maxopen_eQiQiaoBan"}));

// One call of setCurLevel2: what was open before, the value given and what must be left after it.
// A refused value changes neither the level nor the highest open one.
struct CurLevelCase {
    GameStage stage;
    int maxOpenBefore;
    int value;
    bool stored; // the value reaches the mode's level key
    // For an accepted value, the larger of maxOpenBefore and the value: 50 and 10 leave 50, while
    // 5 and 6 give 6.
    int maxOpenAfter;
};

class CurLevelSetterTest : public ProgressFixture, public ::testing::WithParamInterface<CurLevelCase> {};

TEST_P(CurLevelSetterTest, SetterKeepsTheLevelInRangeAndOnlyRaisesMaxOpen) {
    const CurLevelCase& c = GetParam();
    GameDataManager store;
    Common::gameStage = c.stage;
    // The names run crosswise: expert progress is under "easylevel" and normal progress under
    // "hardlevel". Putting them "right" would swap the progress already saved in players' stores.
    const char* levelKey = c.stage == GameStage::eHard ? "easylevel" : "hardlevel";
    store.setMaxOpen(c.maxOpenBefore);
    // A known old level that no case sets, so a refused value is told from a written one. It is in
    // place before the store reads the level, so the cache can't hold anything older.
    prefs().setInt(levelKey, 3);
    store.setCurLevel2(c.value);
    EXPECT_EQ(prefs().getInt(levelKey, -1), c.stored ? c.value : 3);
    // The key and the store are checked apart, since a setter could write one and leave the cached
    // level behind.
    EXPECT_EQ(store.curLevel2(), c.stored ? c.value : 3);
    EXPECT_EQ(store.maxOpen(), c.maxOpenAfter);
}

// The pairs 89 and 90, then 20 and 21, are the last level accepted and the first refused in each
// mode; the rows with a lower value than maxOpenBefore show that going back to an earlier level
// closes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurLevelSetterTest,
    ::testing::Values(
        CurLevelCase{GameStage::eEasy, 0, 89, true, 89}, CurLevelCase{GameStage::eEasy, 0, 90, false, 0},
        CurLevelCase{GameStage::eEasy, 50, 10, true, 50}, CurLevelCase{GameStage::eEasy, 5, 6, true, 6},
        CurLevelCase{GameStage::eEasy, 5, -1, false, 5}, CurLevelCase{GameStage::eHard, 0, 20, true, 20},
        CurLevelCase{GameStage::eHard, 0, 21, false, 0}, CurLevelCase{GameStage::eHard, 20, 0, true, 20}),
    [](const auto& tested) {
        const CurLevelCase& c = tested.param;
        // A minus sign isn't allowed in a test's name, so it is spelled out: the row with -1 ends
        // in "_max5_setMinus1".
        return Common::stageName(c.stage) + "_max" + std::to_string(c.maxOpenBefore) + "_set" +
               (c.value < 0 ? "Minus" + std::to_string(-c.value) : std::to_string(c.value));
    });

struct StoredLevelCase {
    GameStage stage;
    int stored;
    int read;
};

class StoredLevelTest : public ProgressFixture, public ::testing::WithParamInterface<StoredLevelCase> {};

// What another version of the game or a damaged file left under the level key is read back as a
// level of the mode, the nearest one, and the key itself is left as it is.
TEST_P(StoredLevelTest, AStoredLevelOutsideTheModeIsReadAsTheNearestLevelInIt) {
    const StoredLevelCase& c = GetParam();
    Common::gameStage = c.stage;
    const char* levelKey = c.stage == GameStage::eHard ? "easylevel" : "hardlevel";
    prefs().setInt(levelKey, c.stored);
    // Made after the key is written, so its first read has to come from the key and not from a
    // cached level.
    GameDataManager store;
    EXPECT_EQ(store.curLevel2(), c.read);
    // The level is brought into range in the answer only: after 5000 has been read as 89, the key
    // still holds 5000.
    EXPECT_EQ(prefs().getInt(levelKey), c.stored);
}

// The rows with the largest and smallest int check that the range test doesn't overflow, as adding
// or subtracting one before comparing would.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLevelTest,
    ::testing::Values(StoredLevelCase{GameStage::eEasy, 0, 0}, StoredLevelCase{GameStage::eEasy, 89, 89},
                      StoredLevelCase{GameStage::eEasy, 90, 89}, StoredLevelCase{GameStage::eEasy, 5000, 89},
                      StoredLevelCase{GameStage::eEasy, std::numeric_limits<int>::max(), 89},
                      StoredLevelCase{GameStage::eEasy, -1, 0},
                      StoredLevelCase{GameStage::eEasy, std::numeric_limits<int>::min(), 0},
                      StoredLevelCase{GameStage::eHard, 20, 20}, StoredLevelCase{GameStage::eHard, 21, 20},
                      StoredLevelCase{GameStage::eHard, -7, 0}),
    [](const auto& tested) {
        const StoredLevelCase& c = tested.param;
        // The sign is turned in long long because the smallest int has no positive counterpart in
        // int: 2147483648 doesn't fit.
        return Common::stageName(c.stage) + "_stored" +
               (c.stored < 0 ? "Minus" + std::to_string(-static_cast<long long>(c.stored))
                             : std::to_string(c.stored));
    });

TEST_F(GameDataManagerTest, NormalLevelLivesUnderHardlevelAndExpertUnderEasylevel) {
    store.setCurLevel2(12);
    EXPECT_EQ(prefs().getInt("hardlevel", -1), 12);
    EXPECT_FALSE(prefs().hasKey("easylevel"));
    // Written straight to the key: the store hasn't read an expert level yet, so it has none
    // cached that could hide the 4.
    prefs().setInt("easylevel", 4);
    Common::gameStage = GameStage::eHard;
    EXPECT_EQ(store.curLevel2(), 4);
    Common::gameStage = GameStage::eEasy;
    // Switching back must give the normal level again; a cache shared by both modes without
    // noticing the change would answer 4.
    EXPECT_EQ(store.curLevel2(), 12);
}

TEST_F(GameDataManagerTest, CurrentLevelIsReadOnceThenServedFromTheCache) {
    prefs().setInt("hardlevel", 5);
    EXPECT_EQ(store.curLevel2(), 5);
    prefs().setInt("hardlevel", 9); // behind the store's back
    // Still 5, so anything that changes the level has to go through setCurLevel2; a direct write
    // to the key is not seen by a store that has read it.
    EXPECT_EQ(store.curLevel2(), 5);
    // The cache belongs to the object, so a new store reads the key afresh and finds the 9.
    GameDataManager restarted;
    EXPECT_EQ(restarted.curLevel2(), 9);
}

TEST_F(GameDataManagerTest, PicturePieceModeKeepsNoCurrentLevel) {
    prefs().setInt("hardlevel", 7);
    Common::gameStage = GameStage::eQiQiaoBan;
    // In this mode the getter gives 0 without looking at the 7 stored for the normal mode.
    EXPECT_EQ(store.curLevel2(), 0);
    // A value of 0 is a valid level in the other modes, so it is this mode that makes the setter
    // leave both the level and the highest open level unwritten.
    store.setCurLevel2(0);
    EXPECT_EQ(prefs().getInt("hardlevel", -1), 7);
    EXPECT_FALSE(prefs().hasKey("maxopen_eQiQiaoBan"));
}

TEST_F(GameDataManagerTest, ProgressSurvivesARestart) {
    store.setCoins(250);
    store.setCurLevel2(33);
    store.setIsGuided(true);
    store.setLastSignedDate("20250101");
    // The file is opened again and the manager below starts with an empty cache, so the values
    // checked can't come from memory left by the first store.
    reopenStore();
    GameDataManager restarted;
    EXPECT_EQ(restarted.coins(), 250);
    EXPECT_EQ(restarted.curLevel2(), 33);
    // Nothing set this directly: setCurLevel2(33) raised it from 0, and the raised value was saved
    // too.
    EXPECT_EQ(restarted.maxOpen(), 33);
    EXPECT_TRUE(restarted.isGuided());
    EXPECT_EQ(restarted.lastSignedDate(), "20250101");
}

// These are read as data members, not through getters, so a new object alone decides what they
// start with.
TEST_F(GameDataManagerTest, InMemoryFlagsStartFromTheirCreationValues) {
    EXPECT_TRUE(store.isEnglish);
    EXPECT_FALSE(store.isStartChallenge);
    EXPECT_EQ(store.showInterstitialAd, 0);
}

// In a fresh copy of the program: many threads ask for the store at once and all get one object.
TEST(GameDataManagerDeathTest, SimultaneousFirstRequestsCreateOneInstance) {
    // In this style the child process starts the program again and runs just this test, so no
    // earlier test can have created the instance already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can answer only through its exit code: 0 if every thread saw the same object,
    // which is not null, and 1 otherwise.
    EXPECT_EXIT(
        {
            constexpr int kThreads = 16;
            std::atomic<int> waiting{kThreads};
            std::vector<GameDataManager*> seen(kThreads, nullptr);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    // Each thread signs in and then spins until all 16 have, so their first calls
                    // fall as close together as possible. Without this, the first thread could be
                    // done before the last one starts, and the race would go untested.
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0) {
                    }
                    // Each thread writes its own slot of a vector sized beforehand, so the writes
                    // need no lock; the slots are read only after every thread has been joined.
                    seen[static_cast<size_t>(i)] = &GameDataManager::instance();
                });
            for (auto& t : threads)
                t.join();
            bool same = seen[0] != nullptr;
            for (GameDataManager* p : seen)
                same = same && p == seen[0];
            std::exit(same && &GameDataManager::instance() == seen[0] ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
