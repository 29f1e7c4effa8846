// Salvage of rows from SQLite files page by page: a sound file gives its rows as SQLite reads
// them (long values across overflow pages, the log's committed pages over the file's, no row of
// a freed page), and no damage to the bytes makes the reader step outside them.
#include "engine/platform/DatabaseSalvage.hpp"

#include "support/Files.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class DatabaseSalvageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "salvage-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.sqlite";
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA wal_autocheckpoint=0"); // what is written stays in the log until asked
        exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value)");
    }
    void TearDown() override {
        sqlite3_close(db);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    void put(const std::string& key, const std::string& value) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2)", -1, &s, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }
    // The store's rows as salvaged from a copy of the file and its log taken now (the
    // connection stays open, so the log keeps what it holds).
    std::map<std::string, engine::SalvagedValue> salvaged(const fs::path& copy) {
        writeFile(copy, readFile(file));
        if (fs::exists(file.string() + "-wal"))
            writeFile(copy.string() + "-wal", readFile(file.string() + "-wal"));
        std::map<std::string, engine::SalvagedValue> rows;
        for (auto& row : engine::salvageRows(copy.string()))
            if (row.columns.size() == 2 && row.columns[0].kind == engine::SalvagedValue::Kind::Text)
                rows[row.columns[0].bytes] = row.columns[1];
        return rows;
    }

    fs::path folder, file;
    sqlite3* db = nullptr;
};

TEST_F(DatabaseSalvageTest, SoundFileGivesItsRowsLongOnesAndTheLogsNewerPagesIncluded) {
    exec("BEGIN");
    for (int i = 0; i < 300; ++i)
        put("key" + std::to_string(i), std::string(static_cast<size_t>(i % 7) * 40, 'a' + i % 26));
    put("long", std::string(20000, 'L')); // across several overflow pages
    exec("INSERT INTO prefs VALUES ('coins', 800), ('negative', -2147483648), ('one', 1), ('zero', 0)");
    exec("COMMIT");
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    // Newer values only in the log, over the file's own.
    exec("UPDATE prefs SET value = 900 WHERE key = 'coins'");
    exec("UPDATE prefs SET value = 'in the log' WHERE key = 'key7'");

    auto rows = salvaged(folder / "copy.sqlite");
    ASSERT_EQ(rows.size(), 305u);
    EXPECT_EQ(rows["coins"].integer, 900);
    EXPECT_EQ(rows["key7"].bytes, "in the log");
    EXPECT_EQ(rows["key8"].bytes, std::string(40, 'a' + 8));
    EXPECT_EQ(rows["long"].bytes, std::string(20000, 'L'));
    EXPECT_EQ(rows["negative"].integer, -2147483648LL);
    EXPECT_EQ(rows["one"].kind, engine::SalvagedValue::Kind::Integer);
    EXPECT_EQ(rows["one"].integer, 1);
    EXPECT_EQ(rows["zero"].integer, 0);
    EXPECT_EQ(rows["key0"].bytes, "");
}

TEST_F(DatabaseSalvageTest, RowsOfFreedPagesDoNotComeBack) {
    exec("BEGIN");
    for (int i = 0; i < 600; ++i)
        put("key" + std::to_string(i), std::string(200, 'v'));
    exec("COMMIT");
    exec("DELETE FROM prefs WHERE CAST(substr(key, 4) AS INTEGER) >= 50");
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    auto rows = salvaged(folder / "copy.sqlite");
    EXPECT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows.count("key49"), 1u);
    EXPECT_EQ(rows.count("key50"), 0u);
}

// Bytes changed, cut or added at random, the header and the log's included: the reader finds
// what it finds and stays inside the bytes (the sanitizers watch every access).
TEST_F(DatabaseSalvageTest, NoDamageMakesTheReaderStepOutsideTheBytes) {
    exec("BEGIN");
    for (int i = 0; i < 150; ++i)
        put("key" + std::to_string(i), std::string(static_cast<size_t>(i) * 37 % 5000, 'x'));
    exec("COMMIT");
    exec("UPDATE prefs SET value = 'newer' WHERE key = 'key3'");
    const fs::path copy = folder / "copy.sqlite";
    const std::string sound = readFile(file);
    const std::string log = readFile(file.string() + "-wal");
    ASSERT_FALSE(log.empty());
    std::mt19937 random(20240517);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = sound, logBytes = log;
        std::string& target = round % 3 == 2 ? logBytes : bytes;
        switch (round % 5) {
        case 0: // scattered bytes
            for (int i = 0; i < 200; ++i)
                target[random() % target.size()] = static_cast<char>(random());
            break;
        case 1: // cut anywhere
            target.resize(random() % target.size());
            break;
        case 2: // a run of noise over a page boundary
            for (size_t at = random() % target.size(), i = 0; i < 6000 && at + i < target.size(); ++i)
                target[at + i] = static_cast<char>(random());
            break;
        case 3: // the header's sizes and counts
            for (size_t at : {16, 17, 20, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 100, 103, 104})
                bytes[at] = static_cast<char>(random());
            break;
        case 4: // pages' cell counts and pointers
            for (size_t page = 0; page + 4096 <= bytes.size(); page += 4096)
                for (size_t at : {3, 4, 5, 6, 8, 9, 10, 11})
                    bytes[page + at] = static_cast<char>(random());
            break;
        }
        writeFile(copy, bytes);
        writeFile(copy.string() + "-wal", logBytes);
        auto rows = engine::salvageRows(copy.string());
        EXPECT_LE(rows.size(), 2000u) << "round " << round;
    }
}

} // namespace
