// Preference store on disks that refuse writes: a read-only folder, a small filesystem that fills
// up, a lock held by another program, a damaged file. The player's progress stays readable, a
// refused change is kept for the session and written once the disk takes it, and the player is
// told once.
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "support/TestDisk.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using testsupport::TestDisk;

namespace {

// Counts the times the store tells the player that progress cannot be saved.
class TroubleTest : public ::testing::Test {
protected:
    // The counter is static and outlives each test, so it starts again from 0 here, before a store
    // can report trouble.
    void SetUp() override {
        told = 0;
        engine::Prefs::setTroubleHandler([] { ++told; });
    }
    // The store closes while the handler is still set; then the handler is removed so that stores
    // in later tests do not raise this counter.
    void TearDown() override {
        engine::Prefs::close();
        engine::Prefs::setTroubleHandler(nullptr);
    }
    // Static so that the handler, a lambda without captures, can reach it.
    static inline int told = 0;
};

// The store closes on return, so the progress is on disk before a caller blocks or fills the disk.
// A failed ASSERT leaves only this function, not the calling test.
void writeProgress(const fs::path& file) {
    engine::Prefs prefs(file.string());
    ASSERT_TRUE(prefs.setInt("coins", 120));
    ASSERT_TRUE(prefs.setString("isEasyWin", "True|True|False"));
}

// A store with the player's progress in a folder that has just turned read-only.
class ReadOnlyStore : public TroubleTest {
protected:
    // The order matters: progress is written while the disk still takes it, and only then is the
    // folder locked. A skip here also skips the test body, while TearDown still runs.
    void SetUp() override {
        TroubleTest::SetUp();
        if (!disk.canMakeReadOnly())
            GTEST_SKIP() << "needs a tmpfs of its own or a user other than root";
        writeProgress(file);
        disk.setReadOnly(true);
    }
    // Declared before the path because members are initialised in order and the path is built from
    // disk.folder(). The size is 1 MiB.
    TestDisk disk{1 << 20};
    fs::path file = disk.folder() / "prefs.sqlite";
};

TEST_F(ReadOnlyStore, ShowsTheProgressAndKeepsChangesForTheSession) {

    engine::Log::Capture log;
    {
        engine::Prefs prefs(file.string());
        EXPECT_EQ(prefs.getInt("coins"), 120);
        EXPECT_EQ(prefs.getString("isEasyWin"), "True|True|False");
        // False straight after opening, before the test has changed anything.
        EXPECT_FALSE(prefs.allSaved());
        EXPECT_TRUE(log.contains("cannot write to"));

        EXPECT_FALSE(prefs.setInt("coins", 20));
        // "hardlevel" was never in the file, so the value read back below can only come from what
        // the session keeps; "coins" shows that a kept value hides the stored 120.
        EXPECT_FALSE(prefs.setInt("hardlevel", 3));
        EXPECT_EQ(prefs.getInt("coins"), 20);
        EXPECT_EQ(prefs.getInt("hardlevel"), 3);
        EXPECT_TRUE(prefs.hasKey("hardlevel"));

        // Writing works again: the next write takes every change kept before it along.
        disk.setReadOnly(false);
        EXPECT_TRUE(prefs.setString("lastSignedDate", "20240131"));
        EXPECT_TRUE(prefs.allSaved());
    }
    // The first store is gone by now, so these values can come only from the file. "isEasyWin" was
    // not touched in the session and must have survived the late write.
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 20);
    EXPECT_EQ(reopened.getInt("hardlevel"), 3);
    EXPECT_EQ(reopened.getString("lastSignedDate"), "20240131");
    EXPECT_EQ(reopened.getString("isEasyWin"), "True|True|False");
}

TEST_F(ReadOnlyStore, PlayerIsToldOncePerStoreAndAHandlerSetLaterIsToldAtOnce) {

    // With the handler removed, the trouble met while opening has nobody to go to and the count
    // stays 0. Setting a handler delivers it at once, and the two refused writes that follow add
    // nothing.
    engine::Prefs::setTroubleHandler(nullptr);
    engine::Prefs::open(file.string());
    EXPECT_EQ(told, 0);
    engine::Prefs::setTroubleHandler([] { ++told; });
    EXPECT_EQ(told, 1);
    engine::Prefs::instance().setInt("coins", 1);
    engine::Prefs::instance().setInt("coins", 2);
    EXPECT_EQ(told, 1);
}

TEST_F(TroubleTest, FullDiskAtStartShowsTheProgressAndWritesOnceThereIsRoom) {
    TestDisk disk(256 * 1024);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    const fs::path file = disk.folder() / "prefs.sqlite";
    writeProgress(file);
    disk.fill();

    {
        engine::Prefs prefs(file.string());
        EXPECT_EQ(prefs.getInt("coins"), 120);
        EXPECT_EQ(prefs.getString("isEasyWin"), "True|True|False");
        // 50 texts of 2000 bytes are 100,000 bytes, more than a full disk can take but well within
        // its 256 KiB once there is room.
        for (int i = 0; i < 50; ++i)
            prefs.setString("key" + std::to_string(i), std::string(2000, 'v'));
        prefs.setInt("coins", 90);
        EXPECT_EQ(prefs.getInt("coins"), 90);
        EXPECT_EQ(told, 1);

        disk.makeRoom();
        // retry() writes the kept changes without needing a new one to set it off; "key49", the
        // last of the fifty, is checked after reopening.
        EXPECT_TRUE(prefs.retry());
        EXPECT_TRUE(prefs.allSaved());
    }
    EXPECT_EQ(told, 1);
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 90);
    EXPECT_EQ(reopened.getString("key49"), std::string(2000, 'v'));
}

TEST_F(TroubleTest, DiskThatFillsDuringPlayKeepsEveryChangeReadable) {
    TestDisk disk(1 << 20);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    const fs::path file = disk.folder() / "prefs.sqlite";
    {
        engine::Prefs prefs(file.string());
        ASSERT_TRUE(prefs.setInt("coins", 100));
        disk.fill();
        // Which write is the first to fail is left open; only that one does. |= always evaluates
        // its right side, so all 50 writes are attempted even after a refusal.
        bool refused = false;
        // Pages already in the log may take a few small changes; large ones soon find no room.
        for (int i = 0; i < 50; ++i)
            refused |= !prefs.setString("key" + std::to_string(i), std::string(4000, 'a' + i % 26));
        EXPECT_TRUE(refused);
        EXPECT_FALSE(prefs.setInt("coins", 300));
        EXPECT_EQ(prefs.getInt("coins"), 300);
        // Some of these were stored and some only kept, and a reader must not notice the
        // difference. Each key has its own letter, repeating after 26.
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(prefs.getString("key" + std::to_string(i)), std::string(4000, 'a' + i % 26)) << i;
        EXPECT_EQ(told, 1);

        disk.makeRoom();
        // A write to an unrelated key takes the waiting ones along. "key7" then holds the letter
        // 'a' + 7 = 'h' in the reopened store.
        EXPECT_TRUE(prefs.setInt("PromptNum", 1));
    }
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 300);
    EXPECT_EQ(reopened.getString("key7"), std::string(4000, 'h'));
    EXPECT_EQ(reopened.getInt("PromptNum"), 1);
}

// A write of progress that finds the disk full asks those who share the disk for their space
// (the analytics) and is written in the same call: the player never hears of it.
TEST_F(TroubleTest, FullDiskWriteTakesTheSpaceGivenBackInTheSameCall) {
    TestDisk disk(256 * 1024);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    const fs::path file = disk.folder() / "prefs.sqlite";
    int asked = 0;
    {
        engine::Prefs prefs(file.string());
        ASSERT_TRUE(prefs.setInt("coins", 200));
        disk.fill();
        // Without anyone to give space back, the writes are refused.
        bool refused = false;
        for (int i = 0; i < 20 && !refused; ++i)
            refused = !prefs.setString("isEasyWin" + std::to_string(i), std::string(3000, 'T'));
        ASSERT_TRUE(refused);
        EXPECT_EQ(told, 1);

        engine::Prefs::setSpaceGiver(&asked, [&] {
            ++asked;
            disk.makeRoom();
        });
        EXPECT_TRUE(prefs.setInt("coins", 800));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(prefs.allSaved());
        engine::Prefs::setSpaceGiver(&asked, nullptr);
    }
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 800);
    EXPECT_EQ(reopened.getString("isEasyWin0"), std::string(3000, 'T'));
}

TEST_F(TroubleTest, LockedFileKeepsTheChangeUntilTheLockIsGone) {
    TestDisk disk(1 << 20);
    const fs::path file = disk.folder() / "prefs.sqlite";
    engine::Prefs prefs(file.string());
    ASSERT_TRUE(prefs.setInt("coins", 1));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Three changes to one key pile up behind the lock: 2, deleted, 3. Each read must show the
    // latest of them although the file still says 1, so a kept deletion has to hide the stored
    // value.
    EXPECT_FALSE(prefs.setInt("coins", 2));
    EXPECT_FALSE(prefs.deleteKey("coins"));
    EXPECT_FALSE(prefs.hasKey("coins"));
    EXPECT_FALSE(prefs.setInt("coins", 3));
    EXPECT_EQ(prefs.getInt("coins"), 3);
    // retry() is no way round the lock: it fails while the other connection holds it and succeeds
    // after the COMMIT.
    EXPECT_FALSE(prefs.retry());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Only the final state has to arrive: the reopened store reads 3, not 2 and not a missing key.
    EXPECT_TRUE(prefs.retry());
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 3);
}

TEST_F(TroubleTest, DamagedFileKeepsTheKeysThatCanStillBeRead) {
    // 16 MiB leaves ample room for the damaged copy and its replacement side by side.
    TestDisk disk(16 << 20);
    const fs::path file = disk.folder() / "prefs.sqlite";
    {
        engine::Prefs prefs(file.string());
        for (int i = 0; i < 2000; ++i)
            prefs.setString("key" + std::to_string(i), std::string(100, 'v'));
        prefs.setInt("coins", 777);
    }
    // Scribble over the middle of the file, past the header page and the table's root.
    std::string bytes;
    {
        // The inner block closes this reader before the same file is cut to nothing and rewritten
        // below.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 64u * 1024);
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 8192; ++i)
        bytes[i] = static_cast<char>(i * 31);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    engine::Log::Capture log;
    engine::Prefs prefs(file.string());
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_EQ(prefs.getInt("coins"), 777);
    EXPECT_EQ(prefs.getString("key0"), std::string(100, 'v'));
    int kept = 0;
    for (int i = 0; i < 2000; ++i)
        kept += prefs.hasKey("key" + std::to_string(i)) ? 1 : 0;
    // 8192 overwritten bytes have room for about 81 texts of 100 bytes. The bound of 1500 out of
    // 2000 allows for further losses around them without fixing an exact number.
    EXPECT_GT(kept, 1500);
    // The rescued rows are already written to the new file, not just held for the session; the
    // second store below confirms it.
    EXPECT_TRUE(prefs.allSaved());
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 777);
}

} // namespace
