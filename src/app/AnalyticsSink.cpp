// AnalyticsSink: SQLite with bound parameters for the table, nlohmann-json for the lines, so no
// event text can change a statement or break a line.
#include "app/AnalyticsSink.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/DatabaseFiles.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Runs at every open, so IF NOT EXISTS is what keeps the rows of earlier sessions.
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

// The ?N numbers must match the indexes bound in append(); id is left out because SQLite assigns
// it.
constexpr const char* kInsert =
    "INSERT INTO events (time, method, event_name, location, type, value, payload) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call. An empty
// string is stored as NULL or as '' depending on nullWhenEmpty.
void bindText(sqlite3_stmt* statement, int index, const std::string& text, bool nullWhenEmpty) {
    if (nullWhenEmpty && text.empty())
        sqlite3_bind_null(statement, index);
    else
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string dumpLine(const nlohmann::ordered_json& line) {
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

AnalyticsSink::AnalyticsSink(std::string folder)
    : folder_(std::move(folder)), databasePath_((fs::path(folder_) / kDatabaseName).string()),
      jsonLinesPath_((fs::path(folder_) / kJsonLinesName).string()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        engine::Log::error("Analytics: cannot create " + folder_ + ": " + ec.message());

    if (!openDatabase()) {
        // The handle is closed before the file is moved, and db_ goes back to null, which the
        // check after the second attempt relies on.
        closeDatabase();
        std::string error;
        const std::string aside = engine::moveDatabaseAside(databasePath_, error);
        if (!aside.empty()) {
            engine::Log::error("Analytics: damaged database moved aside to " + aside);
            if (!openDatabase())
                closeDatabase();
        }
        if (!db_)
            engine::Log::error("Analytics: no database at " + databasePath_ +
                               "; events go to the lines file only");
    }

    lines_.open(jsonLinesPath_, std::ios::app | std::ios::binary);
    if (!lines_)
        engine::Log::error("Analytics: cannot open " + jsonLinesPath_);
}

AnalyticsSink::~AnalyticsSink() {
    closeDatabase();
}

// On false, db_ may still hold a handle, even from a failed open, so the caller has to follow with
// closeDatabase().
bool AnalyticsSink::openDatabase() {
    if (sqlite3_open_v2(databasePath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        engine::Log::error(std::string("Analytics: cannot open the database: ") + sqlite3_errmsg(db_));
        return false;
    }
    // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // WAL lets the summary command read while the game writes.
    const char* setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema};
    // SQLite reads the file lazily, so one that is not a database usually fails here at the first
    // statements, not at the open.
    for (const char* sql : setup) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            engine::Log::error(std::string("Analytics: database unusable: ") + (message ? message : "?"));
            sqlite3_free(message);
            return false;
        }
    }
    // Prepared only after the schema has run, since preparing fails when the events table or one
    // of the named columns is missing.
    if (sqlite3_prepare_v2(db_, kInsert, -1, &insert_, nullptr) != SQLITE_OK) {
        engine::Log::error(std::string("Analytics: cannot prepare the insert: ") + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

// The statement goes first: sqlite3_close() refuses while one is unfinalized. Nulling both
// pointers lets the destructor call this again after the constructor did.
void AnalyticsSink::closeDatabase() {
    if (insert_)
        sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

void AnalyticsSink::postMessage(const std::string& eventName, const std::string& payload) {
    Record record{"postMessage", eventName, {}, {}, payload};
    // Malformed text gives a discarded value instead of an exception, so it takes the warning
    // branch and is still recorded, without location or type.
    nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_object()) {
        if (auto it = parsed.find("page_location"); it != parsed.end() && it->is_string())
            record.location = it->get<std::string>();
        if (auto it = parsed.find("type"); it != parsed.end() && it->is_string())
            record.type = it->get<std::string>();
    } else {
        engine::Log::warning("Analytics: postMessage payload is not a JSON object: " + payload);
    }
    append(record);
}

void AnalyticsSink::tjEvent(const std::string& event, int value) {
    Record record{"TJ_Event", {}, event, {}, {}};
    record.hasValue = true;
    record.value = value;
    append(record);
}

void AnalyticsSink::append(const Record& record) {
    // Read once so the row and the line carry the same time.
    const std::string time = engine::Clock::now().text();

    if (insert_) {
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        bindText(insert_, 1, time, false);
        bindText(insert_, 2, record.method, false);
        // For a TJ_Event the fields it lacks become NULL, while a postMessage keeps an empty one
        // as ''. tjEvent("coins", 30) gives event_name NULL, location 'coins', type NULL, value
        // 30, payload NULL.
        bindText(insert_, 3, record.eventName, record.method != "postMessage");
        bindText(insert_, 4, record.location, false);
        bindText(insert_, 5, record.type, record.method != "postMessage");
        // hasValue keeps a counter value of 0 apart from a message with no value.
        if (record.hasValue)
            sqlite3_bind_int(insert_, 6, record.value);
        else
            sqlite3_bind_null(insert_, 6);
        bindText(insert_, 7, record.payload, record.method != "postMessage");
        if (sqlite3_step(insert_) != SQLITE_DONE)
            engine::Log::error(std::string("Analytics: insert failed: ") + sqlite3_errmsg(db_));
        sqlite3_reset(insert_);
    }

    if (lines_) {
        nlohmann::ordered_json line;
        line["time"] = time;
        line["method"] = record.method;
        if (record.method == "postMessage") {
            line["eventName"] = record.eventName;
            line["payload"] = record.payload;
            line["location"] = record.location;
            line["type"] = record.type;
        } else {
            line["event"] = record.location;
            line["value"] = record.value;
        }
        lines_ << dumpLine(line) << '\n';
        // Flushed per event so that a failed write shows in the check below and a later crash of
        // the program does not lose the line.
        lines_.flush();
        if (!lines_)
            engine::Log::error("Analytics: write to " + jsonLinesPath_ + " failed");
    }
}
