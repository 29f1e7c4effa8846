// The analytics sink and the events command: every postMessage and TJ_Event lands in a real
// SQLite file and in the JSON-lines file beside it, and the command counts them.
#include "DesktopHostFixture.hpp"

#include "app/AnalyticsSink.hpp"
#include "app/AnalyticsSummary.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "support/TestDisk.hpp"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

// One record of the events table. hasValue tells a NULL value column from a stored 0, which value
// alone cannot show.
struct Row {
    std::string time, method, eventName, location, type, payload;
    bool hasValue = false;
    int value = 0;
};

// A NULL column comes back as "<null>", so a check can tell it from an empty string. The text is
// fetched before its byte count, the order SQLite asks for, and the count keeps any zero byte
// inside the text.
std::string text(sqlite3_stmt* s, int i) {
    auto* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, i))
             : std::string("<null>");
}

// Reads the whole table in the order the records were inserted. The file is opened read-only so
// that a check never creates a missing database. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value; after a failure s stays null and the result is empty.
std::vector<Row> rows(const std::string& path) {
    std::vector<Row> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT time, method, event_name, location, type, value, payload FROM events "
                           "ORDER BY id",
                           -1, &s, nullptr),
        SQLITE_OK);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        // Column 5 is the number, so the sixth text member, payload, comes from column 6. A change
        // to the SELECT list must be matched here and in the two lines below.
        Row r{text(s, 0), text(s, 1), text(s, 2), text(s, 3), text(s, 4), text(s, 6)};
        // The type is asked before the value is read, because SQLite defines it only while the
        // column has not been converted. For NULL, sqlite3_column_int gives 0.
        r.hasValue = sqlite3_column_type(s, 5) != SQLITE_NULL;
        r.value = sqlite3_column_int(s, 5);
        out.push_back(r);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// A missing file gives an empty list, so a size check catches it. A last line without a newline
// still counts.
std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Fixes the clock at one moment so that recorded times can be compared exactly. SetUp does not
// start the host: each test calls start() itself, after it has put into the folder whatever the
// host should find there.
class AnalyticsTest : public DesktopHostFixture {
protected:
    void SetUp() override {
        DesktopHostFixture::SetUp();
        engine::Clock::setNow(engine::Clock::date(2024, 3, 9, 14, 5, 30));
    }
    void TearDown() override {
        // Lifts the fixed time, which is process-wide and would otherwise carry over into the
        // tests that follow.
        engine::Clock::setNow(std::nullopt);
        DesktopHostFixture::TearDown();
    }
    std::string database() const { return (folder.path() / AnalyticsSink::kDatabaseName).string(); }
    std::string jsonLines() const { return (folder.path() / AnalyticsSink::kJsonLinesName).string(); }
};

// Each reportEvent makes two records: a postMessage with its location and type apart, then a
// TJ_Event whose text joins them with a dash and whose value is 1. The two calls therefore give
// rows 0 and 1 for the button, 2 and 3 for the video.
TEST_F(AnalyticsTest, ReportedEventsLandInTheTableAndTheLinesWithTheirTime) {
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    BridgeManager::reportEvent("video", "Easy_luckyBox-start", "1");

    auto recorded = rows(database());
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].method, "postMessage");
    EXPECT_EQ(recorded[0].eventName, "button");
    EXPECT_EQ(recorded[0].location, "home_click_PLAY");
    EXPECT_EQ(recorded[0].type, "0");
    EXPECT_EQ(recorded[0].payload, R"({"page_location":"home_click_PLAY","type":"0"})");
    // A postMessage has no number, so its value column must be NULL and not 0.
    EXPECT_FALSE(recorded[0].hasValue);
    EXPECT_EQ(recorded[1].method, "TJ_Event");
    EXPECT_EQ(recorded[1].location, "home_click_PLAY-0");
    EXPECT_TRUE(recorded[1].hasValue);
    EXPECT_EQ(recorded[1].value, 1);
    EXPECT_EQ(recorded[3].location, "Easy_luckyBox-start-1");
    for (auto& r : recorded)
        EXPECT_EQ(r.time, "2024-03-09 14:05:30");

    auto written = lines(jsonLines());
    ASSERT_EQ(written.size(), 4u);
    auto first = nlohmann::json::parse(written[0]);
    EXPECT_EQ(first["time"], "2024-03-09 14:05:30");
    EXPECT_EQ(first["method"], "postMessage");
    EXPECT_EQ(first["eventName"], "button");
    EXPECT_EQ(first["location"], "home_click_PLAY");
    EXPECT_EQ(first["type"], "0");
    auto counter = nlohmann::json::parse(written[3]);
    EXPECT_EQ(counter["method"], "TJ_Event");
    EXPECT_EQ(counter["event"], "Easy_luckyBox-start-1");
    EXPECT_EQ(counter["value"], 1);
}

// Each text would break one layer if it were pasted in raw: the quote ends an SQL string, the
// quote and backslash end a JSON string, the newline splits a JSON line, the escape byte is a
// control character, and the last is not valid UTF-8.
TEST_F(AnalyticsTest, HostileTextIsStoredVerbatimAndEveryLineStaysValidJson) {
    start();
    const std::vector<std::string> locations = {
        "Robert'); DROP TABLE events;--",
        R"(quote " and \ backslash)",
        "new\nline",
        "\x1b[2J escape",
        "bad \xC3\x28 utf8",
    };
    for (auto& l : locations)
        BridgeManager::reportEvent("button", l, "0");

    auto recorded = rows(database());
    ASSERT_EQ(recorded.size(), 2 * locations.size());
    for (size_t i = 0; i < locations.size(); ++i) {
        // In the last text \xC3 opens a two-byte character but \x28 cannot continue it. The stray
        // byte becomes U+FFFD, written EF BF BD, and \x28 stays as "(".
        SCOPED_TRACE(i);
        // The one that is not UTF-8 comes back from the JSON payload with a replacement character.
        const std::string expected = i + 1 < locations.size() ? locations[i] : "bad \xEF\xBF\xBD( utf8";
        // Text i owns rows 2i and 2i + 1: the message, then its counter.
        EXPECT_EQ(recorded[2 * i].location, expected);
        EXPECT_EQ(recorded[2 * i + 1].location, locations[i] + "-0") << "the counter text is kept as sent";
    }
    auto written = lines(jsonLines());
    ASSERT_EQ(written.size(), 2 * locations.size()) << "a newline in a text never splits a record";
    for (auto& line : written)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST_F(AnalyticsTest, SummaryCountsByCategoryLocationAndType) {
    start();
    for (int i = 0; i < 3; ++i)
        BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    BridgeManager::reportEvent("video", "Easy_luckyBox-start", "1");
    BridgeManager::reportEvent("video", "Easy_luckyBox-success", "2");
    BridgeManager::reportEvent("video", "Easy_luckyBox-start", "1");

    std::string error;
    auto summary = AnalyticsSummary::read(database(), &error);
    ASSERT_TRUE(summary) << error;
    // Six calls, two records each.
    EXPECT_EQ(summary->records, 12);
    using M = AnalyticsSummary::MessageCount;
    // The lists are compared whole, so the order is checked too: here the counts run from highest
    // to lowest, 3, 2, 1, although the two kinds of video event were reported interleaved.
    EXPECT_EQ(summary->messages, (std::vector<M>{{"button", "home_click_PLAY", "0", 3},
                                                 {"video", "Easy_luckyBox-start", "1", 2},
                                                 {"video", "Easy_luckyBox-success", "2", 1}}));
    using C = AnalyticsSummary::CounterCount;
    EXPECT_EQ(summary->counters, (std::vector<C>{{"home_click_PLAY-0", 3, 3},
                                                 {"Easy_luckyBox-start-1", 2, 2},
                                                 {"Easy_luckyBox-success-2", 1, 1}}));
}

// Runs the command through the shell and returns its exit code with what it wrote to standard
// output; standard error is included only if the command redirects it. The code is -1 when the
// pipe cannot be opened or the command did not exit normally, for instance when a signal ended it.
std::pair<int, std::string> runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, {}};
    std::array<char, 4096> buffer{};
    size_t n;
    // Reads to the end of the output before pclose, since a command with more to write than the
    // pipe holds would otherwise be cut off. The length is passed to append because the buffer is
    // not zero-terminated.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(AnalyticsTest, EventsCommandPrintsTheCountsOfARecordedSession) {
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    BridgeManager::reportEvent("normal", "Easy_start_lvl_1", "0");
    // The escape sequence would clear a terminal if printed as it is; the last check looks for its
    // first byte anywhere in the output.
    BridgeManager::reportEvent("button", "\x1b[2Jsneaky", "0");

    auto [status, output] =
        runCommand(std::string(EVENTS_COMMAND) + " --data-dir '" + folder.path().string() + "'");
    EXPECT_EQ(status, 0) << output;
    // Four reports give eight records, as each is stored as a message and a counter.
    EXPECT_NE(output.find("8 records"), std::string::npos) << output;
    EXPECT_NE(output.find("2      button    home_click_PLAY"), std::string::npos) << output;
    EXPECT_NE(output.find("1      normal    Easy_start_lvl_1"), std::string::npos) << output;
    EXPECT_NE(output.find("home_click_PLAY-0"), std::string::npos) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << "control characters are not passed to the terminal";
}

TEST_F(AnalyticsTest, EventsCommandFailsClearlyWithoutADatabase) {
    // The redirect brings standard error into the captured output, so the message is found
    // whichever stream it goes to.
    auto [status, output] = runCommand(std::string(EVENTS_COMMAND) + " --data-dir '" +
                                       (folder.path() / "none").string() + "' 2>&1");
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("cannot open"), std::string::npos) << output;
    // Asking for counts must not leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "none" / AnalyticsSink::kDatabaseName));
}

TEST_F(AnalyticsTest, DamagedDatabaseIsMovedAsideAndAFreshOneStarted) {
    {
        // These bytes lack the header of an SQLite file. The inner scope closes the stream, so
        // they are on disk before start() opens the database.
        std::ofstream garbage(database(), std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    engine::Log::Capture log;
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    EXPECT_TRUE(log.contains("moved aside"));
    // One report makes two records, so the fresh table holds them and nothing else.
    EXPECT_EQ(rows(database()).size(), 2u);
    bool setAside = false;
    for (auto& entry : std::filesystem::directory_iterator(folder.path()))
        setAside |= entry.path().filename().string().starts_with("analytics.db.damaged-");
    EXPECT_TRUE(setAside);
}

// A database the sink cannot use (here a table of another shape), still open in another program
// that reads it: its log files outlive the sink's connection and must leave with it, or the
// fresh database would start beside a stale log.
TEST_F(AnalyticsTest, UnusableDatabaseGoesAsideWithItsLogFiles) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &other), SQLITE_OK);
    // WAL mode with automatic checkpoints off leaves the inserted row in the -wal file. BEGIN
    // followed by a SELECT then holds a read transaction open, so the log stays in use while the
    // sink starts.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                            "CREATE TABLE events (something_else TEXT)",
                            "INSERT INTO events VALUES ('kept in the log')", "BEGIN", "SELECT * FROM events"})
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    auto content = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken before the sink starts, to be compared byte for byte with the log found beside the
    // moved database.
    const std::string wal = content(database() + "-wal");
    ASSERT_FALSE(wal.empty());

    engine::Log::Capture log;
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    std::filesystem::path aside;
    for (auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // The -wal and -shm files carry the same prefix and the directory order is not fixed, so
        // they are left out to make aside the main file. Their names are then built from it.
        if (name.starts_with("analytics.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            aside = entry.path();
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(content(aside.string() + "-wal"), wal);
    EXPECT_TRUE(std::filesystem::exists(aside.string() + "-shm"));
    EXPECT_EQ(rows(database()).size(), 2u);
}

// A sink whose folder cannot take a file: nothing is damaged, the session's events wait in memory
// and land in both files, in order, once the disk takes them.
TEST_F(AnalyticsTest, FullDiskAtStartIsAWriteFailureAndTheEventsWaitForRoom) {
    // A disk of 256 KiB can be filled quickly. The test is skipped where no such disk can be made,
    // since it must not fill a real one.
    testsupport::TestDisk disk(256 * 1024);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    disk.fill();
    engine::Log::Capture log;
    {
        AnalyticsSink sink(disk.folder().string());
        sink.postMessage("button", R"({"page_location": "home_click_PLAY", "type": "0"})");
        sink.tjEvent("level_start", 3);
        // Both events are held, and the next check makes sure that a full disk is not reported as
        // a damaged database.
        EXPECT_EQ(sink.pendingEvents(), 2u);
        EXPECT_FALSE(log.contains("damaged"));

        disk.makeRoom();
        // The new event brings the waiting ones out with it: all three are written in this call,
        // with no separate step to retry.
        sink.tjEvent("level_win", 4);
        EXPECT_EQ(sink.pendingEvents(), 0u);
    }
    auto table = rows((disk.folder() / AnalyticsSink::kDatabaseName).string());
    ASSERT_EQ(table.size(), 3u);
    // The first and the last row show the order: the message sent while the disk was full comes
    // before the event sent after it had room.
    EXPECT_EQ(table[0].location, "home_click_PLAY");
    EXPECT_EQ(table[2].value, 4);
    EXPECT_EQ(lines((disk.folder() / AnalyticsSink::kJsonLinesName).string()).size(), 3u);
    for (auto& entry : std::filesystem::directory_iterator(disk.folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("analytics.db.damaged-"));
}

// The analytics files' bytes together: the table, its logs and the lines.
std::uintmax_t analyticsBytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const char* name : {"analytics.db", "analytics.db-wal", "analytics.db-shm", "analytics.db-journal",
                             "analytics.jsonl"}) {
        // A log file that does not exist at this moment counts as zero. The error must be tested,
        // because file_size returns the largest possible number when it fails.
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(folder / name, ec);
        bytes += ec ? 0 : size;
    }
    return bytes;
}

std::uintmax_t available(const std::filesystem::path& folder) {
    return std::filesystem::space(folder).available;
}

// A long session on a small disk: the analytics keep within their budget, the oldest events
// going first, and never take the last quarter of the disk, which the progress store needs.
TEST_F(AnalyticsTest, FilesKeepWithinTheirBudgetAndLeaveTheDiskItsReserve) {
    testsupport::TestDisk disk(256 * 1024);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    // leastLeft starts from the untouched disk, so the minimum covers the whole session.
    std::uintmax_t most = 0, leastLeft = available(disk.folder());
    {
        AnalyticsSink sink(disk.folder().string());
        for (int i = 0; i < 1500; ++i) {
            // The level number runs from 1 to 90 and starts over. The last event has i = 1499, and
            // 1499 % 90 + 1 is 60, the location the newest row and line must show.
            sink.postMessage("normal", R"({"page_location": "Easy_startgame_lvl_)" +
                                           std::to_string(i % 90 + 1) + R"(", "type": "0"})");
            // Measured after every event and not just at the end, so a passing peak between two
            // trims is seen as well.
            most = std::max(most, analyticsBytes(disk.folder()));
            leastLeft = std::min(leastLeft, available(disk.folder()));
        }
        EXPECT_EQ(sink.pendingEvents(), 0u); // written all along, not held back
        // The newest events are the ones kept.
        auto table = rows(sink.databasePath());
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(table.back().location, "Easy_startgame_lvl_60");
        // Fewer rows than events proves that old ones were dropped; without this the test would
        // pass on a disk that never ran short.
        EXPECT_LT(table.size(), 1500u);
        auto written = lines(sink.jsonLinesPath());
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(nlohmann::json::parse(written.back())["location"], "Easy_startgame_lvl_60");
        EXPECT_TRUE(nlohmann::json::parse(written.front()).is_object()); // trimmed at a line's start
    }
    EXPECT_LE(most, AnalyticsSink::kLeastBudgetBytes); // more than a quarter of so small a disk
    // 64 KiB is the last quarter of the 256 KiB disk.
    EXPECT_GE(leastLeft, 64u * 1024);
}

// A write of progress that finds the disk full gets the analytics' space: the store writes in the
// same call, and the analytics start again once the disk has its reserve back.
TEST_F(AnalyticsTest, ProgressOnAFullDiskTakesTheAnalyticsSpace) {
    testsupport::TestDisk disk(256 * 1024);
    if (!disk.canFill())
        GTEST_SKIP() << "needs a tmpfs of its own (root)";
    engine::Log::Capture log;
    engine::Prefs prefs((disk.folder() / "prefs.sqlite").string());
    // Creates the store while there is still room, so the later writes change a store that already
    // exists.
    ASSERT_TRUE(prefs.setInt("coins", 200));
    {
        AnalyticsSink sink(disk.folder().string());
        for (int i = 0; i < 100; ++i)
            sink.tjEvent("level_start", i);
        // Makes sure the analytics hold enough space to be worth giving back before the disk is
        // filled.
        ASSERT_GT(analyticsBytes(disk.folder()), 16u * 1024);
        disk.fill();

        // Nothing in the test frees space here: the write can succeed only with what the analytics
        // give up, and their database is gone afterwards.
        EXPECT_TRUE(prefs.setInt("coins", 800));
        EXPECT_TRUE(prefs.setString("isEasyWin", "True|True|False"));
        EXPECT_TRUE(prefs.allSaved());
        EXPECT_TRUE(log.contains("gave back"));
        EXPECT_FALSE(std::filesystem::exists(sink.databasePath()));

        // Still short of room: the events wait in memory and take nothing.
        sink.tjEvent("level_win", 1);
        EXPECT_EQ(sink.pendingEvents(), 1u);
        EXPECT_FALSE(std::filesystem::exists(sink.databasePath()));

        disk.makeRoom();
        sink.tjEvent("level_win", 2);
        EXPECT_EQ(sink.pendingEvents(), 0u);
        auto table = rows(sink.databasePath());
        // The hundred earlier events went with the deleted files, so just the waiting event and
        // the new one are left, in that order.
        ASSERT_EQ(table.size(), 2u);
        EXPECT_EQ(table[0].value, 1);
        EXPECT_EQ(lines(sink.jsonLinesPath()).size(), 2u);
    }
    // A second Prefs on the same file shows that the values reached the disk and were not merely
    // held in memory.
    engine::Prefs reopened((disk.folder() / "prefs.sqlite").string());
    EXPECT_EQ(reopened.getInt("coins"), 800);
    EXPECT_EQ(reopened.getString("isEasyWin"), "True|True|False");
}

TEST_F(AnalyticsTest, ReadOnlyFolderKeepsTheEventsUntilItCanBeWritten) {
    testsupport::TestDisk disk(1 << 20);
    if (!disk.canMakeReadOnly())
        GTEST_SKIP() << "needs a tmpfs of its own or a user other than root";
    // Set before the sink is built, so it cannot create its files and both events have to wait.
    disk.setReadOnly(true);
    {
        AnalyticsSink sink(disk.folder().string());
        sink.tjEvent("a", 1);
        sink.tjEvent("b", 2);
        EXPECT_EQ(sink.pendingEvents(), 2u);
        disk.setReadOnly(false);
    } // the last try on the way out writes them
    EXPECT_EQ(rows((disk.folder() / AnalyticsSink::kDatabaseName).string()).size(), 2u);
}

TEST_F(AnalyticsTest, RecordsAreAppendedAcrossSessions) {
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    // A second start on the same folder must continue the existing files: two records from each
    // session make four.
    start();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    EXPECT_EQ(rows(database()).size(), 4u);
    EXPECT_EQ(lines(jsonLines()).size(), 4u);
}

TEST_F(AnalyticsTest, NoAnalyticsSwitchWritesNothing) {
    DesktopHostOptions options;
    options.analytics = false;
    start(options);
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    // The files must not exist at all; an empty database would fail the test too.
    EXPECT_FALSE(std::filesystem::exists(database()));
    EXPECT_FALSE(std::filesystem::exists(jsonLines()));
}

} // namespace
