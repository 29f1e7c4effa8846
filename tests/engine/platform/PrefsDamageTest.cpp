// Preference store files that are damaged or cannot be read, on real files: only a file SQLite
// reports as damaged is set aside, after every value that can still be read is copied out of
// it, and the player hears how many were kept; a file that cannot be read is never moved or
// written over, and the player hears that progress cannot be saved.
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include "support/Files.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

constexpr int kFillerKeys = 1500;
const std::string kWins = "True|True|False|True";

class PrefsDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-damage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.sqlite";
        told = 0;
        damaged.reset();
        damageCalls = 0;
        engine::Prefs::setTroubleHandler([] { ++told; });
        engine::Prefs::setDamageHandler([](size_t kept) {
            damaged = kept;
            ++damageCalls;
        });
    }
    void TearDown() override {
        engine::Prefs::close();
        engine::Prefs::setTroubleHandler(nullptr);
        engine::Prefs::setDamageHandler(nullptr);
        ::chmod(file.c_str(), 0644);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A player's progress among enough other keys to fill a few dozen pages: the progress first
    // (near the start of the file), the fillers after.
    void writeProgress() {
        {
            engine::Prefs prefs(file.string());
            ASSERT_TRUE(prefs.setInt("coins", 800));
            ASSERT_TRUE(prefs.setInt("hardlevel", 2));
            ASSERT_TRUE(prefs.setString("isEasyWin", kWins));
        }
        // The fillers in one transaction, as the store's own table rows.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2)", -1, &s, nullptr),
                  SQLITE_OK);
        for (int i = 0; i < kFillerKeys; ++i) {
            const std::string key = "key" + std::to_string(i), value(100, 'a' + i % 26);
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    size_t copiesAside() const {
        size_t n = 0;
        for (auto& entry : fs::directory_iterator(folder))
            n += entry.path().filename().string().starts_with("prefs.sqlite.damaged-") &&
                         !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm")
                     ? 1
                     : 0;
        return n;
    }

    static size_t fillersKept(engine::Prefs& prefs) {
        size_t kept = 0;
        for (int i = 0; i < kFillerKeys; ++i)
            kept += prefs.getString("key" + std::to_string(i)) == std::string(100, 'a' + i % 26) ? 1 : 0;
        return kept;
    }

    fs::path folder;
    fs::path file;
    static inline int told = 0;
    static inline std::optional<size_t> damaged;
    static inline int damageCalls = 0;
};

// --- damaged files: set aside after the readable rows are copied, the player told how many ---

struct Damage {
    const char* name;
    void (*apply)(std::string& bytes);
    size_t fillersAtLeast; // of kFillerKeys
    bool progressKept;     // the progress keys lie on pages the damage leaves alone
};

const Damage kDamages[] = {
    {"RandomBytesInTheMiddle",
     [](std::string& b) {
         for (size_t i = b.size() / 3; i < b.size() / 3 + 8192; ++i)
             b[i] = static_cast<char>((i * 2654435761u) >> 13);
     },
     kFillerKeys * 8 / 10, true},
    {"Truncated", [](std::string& b) { b.resize(b.size() / 2 + 1234); }, kFillerKeys * 4 / 10, true},
    // The header's first hundred bytes: SQLite no longer takes it for a database at all.
    {"BadHeader",
     [](std::string& b) {
         for (size_t i = 0; i < 100; ++i)
             b[i] = static_cast<char>(0xa5 ^ i);
     },
     kFillerKeys * 9 / 10, true},
};

class DamagedStore : public PrefsDamageTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsSetAsideAfterItsReadableValuesAreCopiedAndThePlayerIsToldHowManyWereKept) {
    writeProgress();
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 100u * 1024);
    GetParam().apply(bytes);
    writeFile(file, bytes);

    {
        engine::Prefs::open(file.string());
        engine::Prefs& prefs = engine::Prefs::instance();
        EXPECT_EQ(copiesAside(), 1u);
        EXPECT_EQ(damageCalls, 1);
        EXPECT_EQ(told, 0); // the fresh store is written: nothing else to tell
        if (GetParam().progressKept) {
            EXPECT_EQ(prefs.getInt("coins"), 800);
            EXPECT_EQ(prefs.getInt("hardlevel"), 2);
            EXPECT_EQ(prefs.getString("isEasyWin"), kWins);
        }
        const size_t fillers = fillersKept(prefs);
        EXPECT_GE(fillers, GetParam().fillersAtLeast);
        // The count told is that of the values kept (a scribbled page may still yield a row or two
        // of its own, which are kept and counted too).
        ASSERT_TRUE(damaged.has_value());
        EXPECT_GE(*damaged, fillers + (GetParam().progressKept ? 3 : 0));
        EXPECT_LE(*damaged, size_t(kFillerKeys + 3));
        EXPECT_TRUE(prefs.allSaved());
    }
    engine::Prefs::close();
    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), 800);
    EXPECT_EQ(copiesAside(), 1u); // the fresh store is sound
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedStore, ::testing::ValuesIn(kDamages),
                         [](const auto& param) { return std::string(param.param.name); });

// A handler set after the store opened (start-up binds the host later) still hears it, once.
TEST_F(PrefsDamageTest, DamageIsToldToAHandlerSetLaterAndOnlyOnce) {
    writeFile(file, std::string("not a database at all, ") + std::string(8192, 'x'));
    engine::Prefs::setDamageHandler(nullptr);
    engine::Prefs::open(file.string());
    EXPECT_EQ(damageCalls, 0);
    engine::Prefs::setDamageHandler([](size_t kept) {
        damaged = kept;
        ++damageCalls;
    });
    EXPECT_EQ(damageCalls, 1);
    EXPECT_EQ(damaged, std::optional<size_t>(0));
    engine::Prefs::instance().setInt("coins", 1);
    engine::Prefs::setDamageHandler([](size_t) { ++damageCalls; });
    EXPECT_EQ(damageCalls, 1);
}

// --- files that cannot be read: left as they are, the session in memory, the player told ---

struct Unreadable {
    const char* name;
    // The saved values can still be read (though not written): the session starts from them and
    // its changes are written once the file takes them. Otherwise it starts from the defaults,
    // and what it makes of them never lands on the saved values.
    bool readable;
    // Makes the store unreadable; returns why the case cannot run here, or null.
    const char* (*apply)(const fs::path& file, sqlite3** holder);
    void (*release)(const fs::path& file, sqlite3** holder);
};

const Unreadable kUnreadables[] = {
    {"NoPermission", false,
     [](const fs::path& f, sqlite3**) -> const char* {
         if (::geteuid() == 0)
             return "root reads through permission bits; the folder and lock cases cover it";
         ::chmod(f.c_str(), 0);
         return nullptr;
     },
     [](const fs::path& f, sqlite3**) { ::chmod(f.c_str(), 0644); }},
    // The file's name is taken by a folder (the progress itself moved out of the way, say by a
    // restore tool); it must not be renamed away either.
    {"FolderInItsPlace", false,
     [](const fs::path& f, sqlite3**) -> const char* {
         fs::rename(f, f.string() + ".real");
         fs::create_directory(f);
         writeFile(f / "inside", "x");
         return nullptr;
     },
     [](const fs::path& f, sqlite3**) {
         fs::remove_all(f);
         fs::rename(f.string() + ".real", f);
     }},
    // Another program holds the file's lock for itself (a backup tool in exclusive mode).
    {"LockedByAnotherConnection", true,
     [](const fs::path& f, sqlite3** holder) -> const char* {
         if (sqlite3_open(f.c_str(), holder) != SQLITE_OK ||
             sqlite3_exec(*holder,
                          "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs",
                          nullptr, nullptr, nullptr) != SQLITE_OK)
             return "could not take the lock";
         return nullptr;
     },
     [](const fs::path&, sqlite3** holder) {
         sqlite3_exec(*holder, "COMMIT", nullptr, nullptr, nullptr);
         sqlite3_close(*holder);
         *holder = nullptr;
     }},
};

class UnreadableStore : public PrefsDamageTest, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableStore, IsNeverMovedOrWrittenOverAndThePlayerIsToldItCannotBeSaved) {
    writeProgress();
    const std::string before = readFile(file);
    sqlite3* holder = nullptr;
    if (const char* why = GetParam().apply(file, &holder))
        GTEST_SKIP() << why;

    engine::Log::Capture log;
    engine::Prefs::open(file.string());
    engine::Prefs& prefs = engine::Prefs::instance();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(damageCalls, 0);
    EXPECT_EQ(copiesAside(), 0u);
    EXPECT_FALSE(log.contains("moved aside"));
    EXPECT_EQ(prefs.getInt("coins"), GetParam().readable ? 800 : 0);
    EXPECT_FALSE(prefs.setInt("coins", 5));
    EXPECT_EQ(prefs.getInt("coins"), 5);

    GetParam().release(file, &holder);
    EXPECT_EQ(prefs.setInt("hardlevel", 3), GetParam().readable);
    EXPECT_EQ(prefs.retry(), GetParam().readable);
    engine::Prefs::close();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(copiesAside(), 0u);
    if (!GetParam().readable) {
        EXPECT_TRUE(readFile(file) == before) << "the file was written over";
    }

    engine::Prefs reopened(file.string());
    EXPECT_EQ(reopened.getInt("coins"), GetParam().readable ? 5 : 800);
    EXPECT_EQ(reopened.getInt("hardlevel"), GetParam().readable ? 3 : 2);
    EXPECT_EQ(reopened.getString("isEasyWin"), kWins);
    EXPECT_EQ(fillersKept(reopened), size_t(kFillerKeys));
}

INSTANTIATE_TEST_SUITE_P(Unreadable, UnreadableStore, ::testing::ValuesIn(kUnreadables),
                         [](const auto& param) { return std::string(param.param.name); });

// A data folder that cannot be made (a file has its name): the process-wide store does not
// quietly become a temporary one; it runs in memory, says so, and writes once it can.
TEST_F(PrefsDamageTest, DataFolderThatCannotBeMadeKeepsTheSessionInMemoryAndSaysSo) {
    writeFile(folder / "data", "a file, not a folder");
    const fs::path wanted = folder / "data" / "player";
    const char* old = std::getenv("GAME_DATA_DIR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("GAME_DATA_DIR", wanted.c_str(), 1);
    engine::Prefs::close();
    engine::Prefs& prefs = engine::Prefs::instance();
    EXPECT_EQ(prefs.path(), (wanted / "prefs.sqlite").string());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(prefs.setInt("coins", 40));
    EXPECT_EQ(prefs.getInt("coins"), 40);

    // The folder can be made after all: the next write takes the session's changes along.
    fs::remove(folder / "data");
    EXPECT_TRUE(prefs.setInt("hardlevel", 1));
    engine::Prefs::close();
    if (saved)
        setenv("GAME_DATA_DIR", saved->c_str(), 1);
    else
        unsetenv("GAME_DATA_DIR");
    engine::Prefs reopened((wanted / "prefs.sqlite").string());
    EXPECT_EQ(reopened.getInt("coins"), 40);
    EXPECT_EQ(reopened.getInt("hardlevel"), 1);
}

// No folder for the player's data is known at all (no HOME, no XDG_DATA_HOME): the store is not a
// quiet temporary one either; it runs in memory and the player hears that progress cannot be saved.
TEST_F(PrefsDamageTest, WithNoHomeFolderTheSessionRunsInMemoryAndSaysSo) {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : {"GAME_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    engine::Prefs::close();
    engine::Prefs& prefs = engine::Prefs::instance();
    const std::string path = prefs.path();
    const int toldThen = told;
    const bool written = prefs.setInt("coins", 40);
    const int coins = prefs.getInt("coins");
    const bool allSaved = prefs.allSaved();
    engine::Prefs::close();
    for (const auto& [name, value] : saved)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);

    EXPECT_EQ(path, "");
    EXPECT_EQ(toldThen, 1);
    EXPECT_FALSE(written) << "a write with nowhere to go is not reported as saved";
    EXPECT_EQ(coins, 40) << "the session still sees its own changes";
    EXPECT_FALSE(allSaved);
    EXPECT_EQ(told, 1);
}

} // namespace
