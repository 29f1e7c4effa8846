// Preference store: real SQLite files in a temporary folder; values survive reopening and a
// killed process, keys are stored verbatim, damaged files are set aside.
#include "engine/platform/Prefs.hpp"
#include "engine/core/Log.hpp"

#include "support/Files.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// A second, independent connection to the same file, as another process would have.
class RawDb {
public:
    // Open it after the store has made the file: SQLite would otherwise create an empty database
    // at this path.
    explicit RawDb(const fs::path& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    // Gives the first column of the first row, with numbers as their decimal text (a count of 14
    // comes back as "14"). SQL that fails and a query without rows both give "", so a test should
    // expect a non-empty text.
    std::string text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            // The blob is fetched before its length, the order SQLite asks for, and the length is
            // passed on so that text after a NUL is kept. A zero-length value comes back as a null
            // pointer, hence the "" in its place.
            const void* blob = sqlite3_column_blob(s, 0);
            out.assign(static_cast<const char*>(blob ? blob : ""),
                       static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        }
        // Finalizing a null statement does nothing, so this also covers SQL that failed to
        // prepare. A statement left open would make sqlite3_close refuse in the destructor.
        sqlite3_finalize(s);
        return out;
    }
    // Returns SQLite's result code, so a test can assert that a lock was really taken before it
    // relies on it.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Gives each test a folder of its own, so no store, write-ahead log or set-aside copy is seen by
// another test.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's in place, so the pattern has to be a
        // string that can be changed.
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.sqlite";
    }
    void TearDown() override {
        // The process-wide store outlives a test body, unlike the stores tests hold as locals, so
        // it is closed here before its folder goes.
        engine::Prefs::close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::vector<fs::path> damagedCopies() const {
        std::vector<fs::path> out;
        for (auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            // SQLite's "-wal" and "-shm" companions may be moved along with a store; skipping them
            // makes one damaged store count as one copy.
            if (name.starts_with("prefs.sqlite.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                out.push_back(entry.path());
        }
        return out;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(PrefsTest, ValuesSurviveReopening) {
    const std::int32_t ints[] = {
        0, 1, -1, 89, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    // The last text needs its length spelled out (3 + 1 + 4 = 8), as a plain literal would end at
    // the NUL. The empty text checks that a stored "" is not taken for a missing key.
    const std::string texts[] = {"", "20240131", "False|True|False", "línea\nnueva",
                                 std::string("nul\0byte", 8)};
    {
        engine::Prefs prefs(file.string());
        for (size_t i = 0; i < std::size(ints); ++i)
            prefs.setInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(texts); ++i)
            prefs.setString("text" + std::to_string(i), texts[i]);
    }
    engine::Prefs prefs(file.string());
    // 12345 is not among the stored numbers, so a lost key cannot pass for a stored value, as it
    // could with the default fallback of 0.
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(prefs.getInt("int" + std::to_string(i), 12345), ints[i]) << i;
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_TRUE(prefs.hasKey("text" + std::to_string(i)));
        EXPECT_EQ(prefs.getString("text" + std::to_string(i), "fallback"), texts[i]) << i;
    }
}

TEST_F(PrefsTest, MissingKeyGivesTheFallback) {
    engine::Prefs prefs(file.string());
    EXPECT_FALSE(prefs.hasKey("coins"));
    EXPECT_EQ(prefs.getInt("coins", 7), 7);
    EXPECT_EQ(prefs.getInt("coins"), 0);
    EXPECT_EQ(prefs.getString("saveChallengeGameStage", "null"), "null");
    EXPECT_EQ(prefs.getString("lastSignedDate"), "");
}

TEST_F(PrefsTest, ReadOfTheOtherTypeGivesTheFallback) {
    engine::Prefs prefs(file.string());
    prefs.setInt("soundon", 1);
    prefs.setString("lastSignedDate", "42");

    // The type is that of the last write, and nothing is converted: the text "42" read as a number
    // gives -5, not 42.
    EXPECT_EQ(prefs.getString("soundon", "none"), "none");
    EXPECT_EQ(prefs.getInt("lastSignedDate", -5), -5);
    EXPECT_TRUE(prefs.hasKey("soundon"));

    // A write of the other type replaces the value and its type.
    prefs.setString("soundon", "on");
    EXPECT_EQ(prefs.getInt("soundon", -1), -1);
    EXPECT_EQ(prefs.getString("soundon"), "on");
}

TEST_F(PrefsTest, HostileKeysAreStoredVerbatim) {
    // The position in this list matters: key i is stored with the value i + 100, and the raw
    // queries below find keys 4 and 11 by the values 104 and 111.
    const std::string keys[] = {
        "plain",
        "Plain", // keys differ by letter case
        "it's",
        "\"quoted\"",
        "'); DROP TABLE prefs; --",
        "a%",
        "a_",
        "*",
        "ключ",
        "🎲 dice",
        "",
        std::string("nul\0inside", 10),
        std::string("nul\0other!", 10), // same length, same text up to the NUL
        std::string(5000, 'k'),
    };
    {
        engine::Prefs prefs(file.string());
        for (size_t i = 0; i < std::size(keys); ++i)
            prefs.setInt(keys[i], static_cast<std::int32_t>(i + 100));
    }
    engine::Prefs prefs(file.string());
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(prefs.getInt(keys[i], -1), static_cast<std::int32_t>(i + 100)) << "key " << i;
    // "ab" would be found if "a%" or "a_" acted as a pattern, and "nul" if a key were cut at its
    // NUL.
    EXPECT_FALSE(prefs.hasKey("ab")); // no pattern matching anywhere
    EXPECT_FALSE(prefs.hasKey("nul"));

    RawDb raw(file);
    EXPECT_EQ(raw.text("SELECT count(*) FROM prefs"), std::to_string(std::size(keys)));
    EXPECT_EQ(raw.text("SELECT key FROM prefs WHERE value = 104"), keys[4]);
    EXPECT_EQ(raw.text("SELECT key FROM prefs WHERE value = 111"), keys[11]);
    // One table both before and after: the quoted DROP TABLE key was stored as data, not run.
    EXPECT_EQ(raw.text("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "1");
}

TEST_F(PrefsTest, EveryReadGoesToTheFile) {
    engine::Prefs prefs(file.string());
    prefs.setInt("coins", 10);
    EXPECT_EQ(prefs.getInt("coins"), 10);

    // Changed behind the store's back by another connection: the next read sees it.
    RawDb raw(file);
    // The store stays open across this change, so a value cached from the read above would show up
    // as 10 instead of 250.
    ASSERT_EQ(raw.exec("UPDATE prefs SET value = 250 WHERE key = 'coins'"), SQLITE_OK);
    EXPECT_EQ(prefs.getInt("coins"), 250);
    ASSERT_EQ(raw.exec("DELETE FROM prefs"), SQLITE_OK);
    EXPECT_FALSE(prefs.hasKey("coins"));
}

// Journal mode WAL is recorded in the database file itself, so a separate connection opened after
// the store has closed still reports it.
TEST_F(PrefsTest, StoreFileIsInWriteAheadLogMode) {
    { engine::Prefs prefs(file.string()); }
    RawDb raw(file);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

TEST_F(PrefsTest, WriteIsKeptWhenTheProcessIsKilledRightAfterIt) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes a rising counter and reports each value once its write returned. It
        // never closes the store: it dies by SIGKILL, mid-stream.
        close(pipeFds[0]);
        engine::Log::setPrinting(false);
        engine::Prefs prefs(file.string());
        prefs.setString("lastSignedDate", "20240131");
        for (std::int32_t i = 1;; ++i) {
            // The number goes into the pipe only after setInt has returned, so whatever the parent
            // reads stands for a finished write.
            prefs.setInt("coins", i);
            // _exit leaves without running the test framework's clean-up in the forked copy. The
            // parent would then see a normal exit instead of a signal and fail its WIFSIGNALED
            // check.
            if (write(pipeFds[1], &i, sizeof i) != sizeof i)
                _exit(3);
        }
    }
    // With the parent's own write end closed, a child that dies early makes read return 0 and the
    // assertion fail; otherwise the read would wait forever.
    close(pipeFds[1]);
    std::int32_t confirmed = 0;
    while (confirmed < 40)
        ASSERT_EQ(read(pipeFds[0], &confirmed, sizeof confirmed), static_cast<ssize_t>(sizeof confirmed));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, along with its file locks, before the store is opened
    // again.
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(fs::exists(file.string() + "-wal")); // the writes were still in the log

    engine::Prefs prefs(file.string());
    // The child may have stored more before the signal arrived: with 40 confirmed, the file may
    // hold 57, but never 39.
    EXPECT_GE(prefs.getInt("coins"), confirmed);
    EXPECT_EQ(prefs.getString("lastSignedDate"), "20240131");
    EXPECT_TRUE(damagedCopies().empty());
}

TEST_F(PrefsTest, FileThatIsNotADatabaseIsMovedAsideAndAFreshStoreStarts) {
    const std::string garbage =
        "this is not a database, just some text that was left here\n" + std::string(4096, 'x');
    writeFile(file, garbage);
    // The capture starts before the store is built, because the move and its message happen in the
    // constructor.
    engine::Log::Capture log;

    engine::Prefs prefs(file.string());

    auto copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the same bytes as before, so setting a file aside loses nothing of it.
    EXPECT_EQ(readFile(copies[0]), garbage);
    EXPECT_EQ(log.count("moved aside"), 1u);
    EXPECT_TRUE(log.contains(copies[0].filename().string()));
    EXPECT_FALSE(prefs.hasKey("coins"));
    prefs.setInt("coins", 30);
    EXPECT_EQ(prefs.getInt("coins"), 30);

    // Opening again must find the fresh store sound; a second copy would mean it had been judged
    // damaged as well.
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 30);
    EXPECT_EQ(damagedCopies().size(), 1u);
}

TEST_F(PrefsTest, DatabaseThatFailsItsIntegrityCheckIsMovedAside) {
    {
        engine::Prefs prefs(file.string());
        // 2000 values of 100 bytes make about 200,000 bytes, well past the 64 KiB asserted below.
        // The scribble thus starts at byte 21,845 or later, beyond the header page, and its 8192
        // bytes end inside the file. Leaving this scope closes the store, which brings the log's
        // contents into the main file before it is read.
        for (int i = 0; i < 2000; ++i)
            prefs.setString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // Scribble over the middle of the file, past the header page: SQLite still opens it, but
    // its pages no longer add up.
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 64u * 1024);
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 8192; ++i)
        bytes[i] = static_cast<char>(i * 31);
    writeFile(file, bytes);
    engine::Log::Capture log;

    engine::Prefs prefs(file.string());

    EXPECT_EQ(damagedCopies().size(), 1u);
    EXPECT_EQ(log.count("damaged"), 1u);
    EXPECT_TRUE(prefs.hasKey("key1")); // a row that can still be read is kept
    prefs.setInt("coins", 5);
    EXPECT_EQ(prefs.getInt("coins"), 5);
}

TEST_F(PrefsTest, RefusedWritesReturnFalseAndTheirReasonIsLoggedOnce) {
    engine::Prefs prefs(file.string());
    EXPECT_TRUE(prefs.setInt("coins", 1));

    // Another connection holds the write lock for longer than the store waits.
    RawDb other(file);
    // In write-ahead log mode this shuts out other writers but not readers, so the store can still
    // read while its writes are refused.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        engine::Log::Capture log;
        EXPECT_FALSE(prefs.setInt("coins", 2));
        EXPECT_FALSE(prefs.setString("lastSignedDate", "20240131"));
        EXPECT_FALSE(prefs.deleteKey("coins"));
        // Three refusals for the same reason give one message, so a lock that lasts does not fill
        // the log.
        EXPECT_EQ(log.count("database is locked"), 1u);
    }
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);

    // The refused delete came before this write and must not undo it: the last change to a key
    // wins.
    EXPECT_TRUE(prefs.setInt("coins", 3));
    EXPECT_EQ(prefs.getInt("coins"), 3);
}

TEST_F(PrefsTest, ABatchReachesTheFileWholeWhenItEnds) {
    engine::Prefs prefs(file.string());
    ASSERT_TRUE(prefs.setInt("coins", 100));
    RawDb raw(file);
    const bool stored = prefs.batch([&] {
        EXPECT_TRUE(prefs.setInt("coins", 150));
        // The inner batch must not commit when it ends: the raw connection still counts no DayId
        // row further down.
        prefs.batch([&] { EXPECT_TRUE(prefs.setInt("DayId", 1)); }); // inner batches wait for the outer
        prefs.setString("lastSignedDate", "20240517");
        // Inside, the store reads its own changes; another connection sees none of them yet.
        EXPECT_EQ(prefs.getInt("coins"), 150);
        // The other connection sees the last committed state, 100, while the store itself already
        // reads 150.
        EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = 'coins'"), "100");
        EXPECT_EQ(raw.text("SELECT count(*) FROM prefs WHERE key IN ('DayId', 'lastSignedDate')"), "0");
    });
    EXPECT_TRUE(stored);
    EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = 'coins'"), "150");
    EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = 'DayId'"), "1");
    EXPECT_EQ(raw.text("SELECT value FROM prefs WHERE key = 'lastSignedDate'"), "20240517");
}

TEST_F(PrefsTest, ARefusedBatchStoresNoneOfItAndLaterAllOfIt) {
    engine::Prefs prefs(file.string());
    ASSERT_TRUE(prefs.setInt("coins", 100));
    RawDb other(file);
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    {
        engine::Log::Capture log;
        // The lock is held until the batch has ended, so the refusal strikes the batch as a whole:
        // neither of its two changes may reach the file.
        EXPECT_FALSE(prefs.batch([&] {
            prefs.setInt("coins", 150);
            prefs.setInt("DayId", 1);
        }));
    }
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    // These reads come before retry() and without another write in between, since a write that
    // succeeds takes the kept changes along.
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'coins'"), "100");
    EXPECT_EQ(other.text("SELECT count(*) FROM prefs WHERE key = 'DayId'"), "0");
    EXPECT_EQ(prefs.getInt("DayId"), 1) << "kept for the session";
    EXPECT_TRUE(prefs.retry());
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'coins'"), "150");
    EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'DayId'"), "1");
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    engine::Prefs prefs(file.string());
    prefs.setInt("a", 1);
    prefs.setString("b", "two");
    prefs.setInt("c", 3);

    prefs.deleteKey("a");
    EXPECT_FALSE(prefs.hasKey("a"));
    EXPECT_EQ(prefs.getInt("a", -1), -1);
    EXPECT_TRUE(prefs.hasKey("b"));

    // "a" is already gone, so this has one text and one number left to remove.
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("b"));
    EXPECT_FALSE(prefs.hasKey("c"));
}

TEST_F(PrefsTest, MissingFoldersAreCreated) {
    // Neither "a" nor "b" exists yet, so more than one level has to be made.
    fs::path deep = folder / "a" / "b" / "prefs.sqlite";
    {
        engine::Prefs prefs(deep.string());
        prefs.setInt("coins", 9);
    }
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_EQ(engine::Prefs(deep.string()).getInt("coins"), 9);
}

TEST_F(PrefsTest, StoreThatCannotBeCreatedStillServesTheSession) {
    // A plain file where the path needs a folder stops the store from being created even for root,
    // whom permission bits would not stop.
    writeFile(folder / "notAFolder", "x");
    fs::path impossible = folder / "notAFolder" / "prefs.sqlite";
    engine::Log::Capture log;

    engine::Prefs prefs(impossible.string());
    EXPECT_TRUE(log.contains("cannot write to"));
    EXPECT_FALSE(prefs.setInt("coins", 4)); // kept for the session, but not durable
    EXPECT_EQ(prefs.getInt("coins"), 4);
    EXPECT_FALSE(fs::exists(impossible));
}

TEST_F(PrefsTest, OpenReplacesTheProcessWideStore) {
    fs::path other = folder / "other.sqlite";
    engine::Prefs::open(file.string());
    EXPECT_TRUE(engine::Prefs::isOpen());
    engine::Prefs::instance().setInt("coins", 1);

    // No close() comes first: open() itself has to swap the store that instance() returns.
    engine::Prefs::open(other.string());
    EXPECT_EQ(engine::Prefs::instance().path(), other.string());
    EXPECT_FALSE(engine::Prefs::instance().hasKey("coins"));

    // Going back to the first file finds the 1 again, so replacing a store does not lose what it
    // had written.
    engine::Prefs::open(file.string());
    EXPECT_EQ(engine::Prefs::instance().getInt("coins"), 1);
    engine::Prefs::close();
    EXPECT_FALSE(engine::Prefs::isOpen());
}

TEST_F(PrefsTest, FirstUseOpensTheStoreInTheDataFolder) {
    const char* before = std::getenv("GAME_DATA_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer only tells whether the variable was set.
    std::string saved = before ? before : "";
    setenv("GAME_DATA_DIR", (folder / "data").c_str(), 1);
    // Without this, a store left open would be returned by instance() and the new data folder
    // would not be looked up.
    engine::Prefs::close();

    engine::Prefs::instance().setInt("coins", 2);
    EXPECT_EQ(fs::path(engine::Prefs::instance().path()).parent_path(), folder / "data");
    EXPECT_TRUE(fs::exists(engine::Prefs::instance().path()));

    // Closed while the temporary folder still exists. The checks above use EXPECT, which carries
    // on after a failure, so the variable is put back for later tests either way.
    engine::Prefs::close();
    if (before)
        setenv("GAME_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("GAME_DATA_DIR");
}

} // namespace
