// AnalyticsSink: SQLite with bound parameters for the table, so no event text can change a
// statement; the lines are written as AnalyticsSinkRecords.cpp makes them.
#include "app/AnalyticsSink.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/DatabaseFiles.hpp"
#include "engine/platform/Prefs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    time TEXT NOT NULL,
    method TEXT NOT NULL,
    event_name TEXT,
    location TEXT,
    type TEXT,
    value INTEGER,
    payload TEXT
);
)sql";

constexpr const char* kInsert =
    "INSERT INTO events (time, method, event_name, location, type, value, payload) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The table's log is copied into it every few pages and cut back after, as the store's is.
constexpr const char* kLogLimits[] = {"PRAGMA wal_autocheckpoint=8", "PRAGMA journal_size_limit=16384"};

std::uintmax_t fileBytes(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text, bool nullWhenEmpty) {
    if (nullWhenEmpty && text.empty())
        sqlite3_bind_null(statement, index);
    else
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

AnalyticsSink::AnalyticsSink(std::string folder)
    : folder_(std::move(folder)), databasePath_((fs::path(folder_) / kDatabaseName).string()),
      jsonLinesPath_((fs::path(folder_) / kJsonLinesName).string()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        engine::Log::error("Analytics: cannot create " + folder_ + ": " + ec.message());
    if (keepWithinBudget())
        ensureDatabase();
    engine::Prefs::setSpaceGiver(this, [this] { giveSpaceBack(); });
}

AnalyticsSink::~AnalyticsSink() {
    engine::Prefs::setSpaceGiver(this, nullptr);
    flush();
    if (!pending_.empty())
        engine::Log::error("Analytics: " + std::to_string(pending_.size()) +
                           " events of this session could not be written");
    closeDatabase();
}

// Opens the database when it is not open. Only a file that is there but is no usable database is
// damaged and moved aside; one that cannot be created or written (a full disk, a read-only
// folder) is a write failure, and the events wait in memory for the next try.
bool AnalyticsSink::ensureDatabase() {
    if (db_)
        return true;
    int rc = openDatabase();
    if (rc != SQLITE_OK && isDamage(rc)) {
        closeDatabase();
        std::string error;
        const std::string aside = engine::moveDatabaseAside(databasePath_, error);
        if (!aside.empty()) {
            engine::Log::error("Analytics: damaged database moved aside to " + aside);
            rc = openDatabase();
        } else {
            engine::Log::error("Analytics: could not move the damaged " + databasePath_ + " aside: " + error);
        }
    }
    if (rc != SQLITE_OK) {
        closeDatabase();
        if (!writeFailing_)
            engine::Log::error("Analytics: cannot write " + databasePath_ +
                               "; the session's events are kept until it can be written");
        writeFailing_ = true;
        return false;
    }
    return true;
}

// SQLITE_NOTADB and SQLITE_CORRUPT, or a table that is not ours (the insert cannot be prepared).
bool AnalyticsSink::isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

int AnalyticsSink::openDatabase() {
    int rc =
        sqlite3_open_v2(databasePath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        engine::Log::error(std::string("Analytics: cannot open the database: ") + sqlite3_errmsg(db_));
        return rc == SQLITE_ERROR ? SQLITE_CANTOPEN : rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // WAL lets the summary command read while the game writes.
    // A fresh file hands the pages of trimmed events back to the disk (the first statement
    // only takes effect before the table is made).
    const char* setup[] = {"PRAGMA auto_vacuum=INCREMENTAL",
                           "PRAGMA journal_mode=WAL",
                           "PRAGMA synchronous=NORMAL",
                           kLogLimits[0],
                           kLogLimits[1],
                           kSchema};
    for (const char* sql : setup) {
        char* message = nullptr;
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            engine::Log::error(std::string("Analytics: database unusable: ") + (message ? message : "?"));
            sqlite3_free(message);
            // A plain SQLITE_ERROR from these statements is not about the file's contents.
            return (rc & 0xff) == SQLITE_ERROR ? SQLITE_CANTOPEN : rc;
        }
    }
    rc = sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr);
    if (rc != SQLITE_OK) {
        engine::Log::error(std::string("Analytics: cannot prepare the insert: ") + sqlite3_errmsg(db_));
        return rc;
    }
    return SQLITE_OK;
}

void AnalyticsSink::closeDatabase() {
    if (insert_)
        sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

void AnalyticsSink::append(Record record) {
    record.time = engine::Clock::now().text();
    if (pending_.size() >= kMaxPending) {
        // A session that never gets to write keeps its latest events.
        pending_.pop_front();
        tableWritten_ -= tableWritten_ > 0 ? 1 : 0;
        linesWritten_ -= linesWritten_ > 0 ? 1 : 0;
        ++dropped_;
    }
    pending_.push_back(std::move(record));
    flush();
}

bool AnalyticsSink::insert(const Record& record) {
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    bindText(insert_, 1, record.time, false);
    bindText(insert_, 2, record.method, false);
    bindText(insert_, 3, record.eventName, record.method != "postMessage");
    bindText(insert_, 4, record.location, false);
    bindText(insert_, 5, record.type, record.method != "postMessage");
    if (record.hasValue)
        sqlite3_bind_int(insert_, 6, record.value);
    else
        sqlite3_bind_null(insert_, 6);
    bindText(insert_, 7, record.payload, record.method != "postMessage");
    const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    return ok;
}

// Writes every event kept so far, to the table in one transaction and to the lines file; an event
// leaves memory once both have it (or the lines file cannot be had at all).
void AnalyticsSink::flush() {
    if (pending_.empty() || !keepWithinBudget())
        return;
    bool tableOk =
        ensureDatabase() && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (tableOk) {
        for (size_t i = tableWritten_; i < pending_.size() && tableOk; ++i)
            tableOk = insert(pending_[i]);
        if (tableOk && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            tableWritten_ = pending_.size();
        } else {
            tableOk = false;
            engine::Log::error(std::string("Analytics: insert failed: ") + sqlite3_errmsg(db_));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    if (linesWritten_ < pending_.size()) {
        std::ofstream lines(jsonLinesPath_, std::ios::app | std::ios::binary);
        std::string text;
        for (size_t i = linesWritten_; i < pending_.size(); ++i)
            text += line(pending_[i]);
        lines << text;
        lines.flush();
        if (lines)
            linesWritten_ = pending_.size();
        else if (!linesFailing_)
            engine::Log::error("Analytics: write to " + jsonLinesPath_ + " failed; the events are kept");
        linesFailing_ = !lines;
    }

    if (tableOk && writeFailing_) {
        engine::Log::info(
            "Analytics: " + databasePath_ + " can be written again" +
            (dropped_ ? "; " + std::to_string(dropped_) + " older events were dropped meanwhile" : ""));
        writeFailing_ = false;
        dropped_ = 0;
    }
    // Both files have everything: nothing is left to keep.
    if (tableWritten_ == pending_.size() && linesWritten_ == pending_.size()) {
        pending_.clear();
        tableWritten_ = linesWritten_ = 0;
    }
}

// Whether there is room to write: the files are trimmed back into their budget first (the
// oldest events go), and nothing is written while the disk is short of its reserve.
bool AnalyticsSink::keepWithinBudget() {
    auto room = engine::diskRoom(folder_);
    if (!room)
        return true; // a folder still to be made: the open says what is wrong
    const std::uintmax_t budget =
        std::min<std::uintmax_t>(kMaxBytes, std::max<std::uintmax_t>(kLeastBudgetBytes, room->total / 4));
    const std::uintmax_t reserve = std::min<std::uintmax_t>(kReserveBytes, room->total / 4);
    // A write adds the pages of its events to the log: the files are trimmed while that still
    // fits in the budget. Opening the table makes its log files, so a closed one waits for twice
    // the reserve.
    const std::uintmax_t limit = budget - budget / 4;
    const std::uintmax_t need = db_ ? reserve : 2 * reserve;
    auto used = [&] { return engine::databaseBytes(databasePath_) + fileBytes(jsonLinesPath_); };
    if (used() > limit || room->available < need) {
        trimLines(budget / 8);
        trimTable();
        if (engine::databaseBytes(databasePath_) > limit) {
            // What is left cannot shrink (a file from before trimming was possible): it goes.
            closeDatabase();
            engine::removeDatabase(databasePath_);
            trimLines(0);
            tableWritten_ = linesWritten_ = 0;
        }
        room = engine::diskRoom(folder_);
    }
    const bool ok = room && used() <= limit && room->available >= (db_ ? reserve : 2 * reserve);
    if (!ok && !heldBack_)
        engine::Log::warning(
            "Analytics: the disk is short of room; events are kept in memory until it has room");
    else if (ok && heldBack_)
        engine::Log::info("Analytics: the disk has room again");
    heldBack_ = !ok;
    return ok;
}

// Keeps the newest whole lines of the lines file within `keep` bytes, moved to its start in
// place so that even a full disk lets it shrink.
void AnalyticsSink::trimLines(std::uintmax_t keep) {
    const std::uintmax_t size = fileBytes(jsonLinesPath_);
    if (size <= keep)
        return;
    std::string tail;
    if (keep > 0) {
        std::ifstream in(jsonLinesPath_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(size - keep));
        tail.assign(std::istreambuf_iterator<char>(in), {});
        const size_t start = tail.find('\n');
        tail.erase(0, start == std::string::npos ? tail.size() : start + 1);
    }
    if (!tail.empty()) {
        std::fstream out(jsonLinesPath_, std::ios::in | std::ios::out | std::ios::binary);
        out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    std::error_code ec;
    fs::resize_file(jsonLinesPath_, tail.size(), ec);
}

// Drops the older half of the events in the table and hands their pages back to the disk.
void AnalyticsSink::trimTable() {
    if (!db_)
        return;
    for (const char* sql :
         {"DELETE FROM events WHERE id <= (SELECT (MIN(id) + MAX(id)) / 2 FROM events)",
          "PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA incremental_vacuum", "PRAGMA wal_checkpoint(TRUNCATE)"})
        sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

void AnalyticsSink::giveSpaceBack() {
    const std::uintmax_t bytes = engine::databaseBytes(databasePath_) + fileBytes(jsonLinesPath_);
    if (bytes == 0)
        return;
    closeDatabase();
    engine::removeDatabase(databasePath_);
    trimLines(0);
    // The events still in memory are written again, to both files, once there is room.
    tableWritten_ = linesWritten_ = 0;
    engine::Log::warning(
        "Analytics: gave back " + std::to_string(bytes) +
        " bytes of the disk for the player's progress; the events recorded so far are dropped");
}
