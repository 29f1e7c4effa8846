// Prefs: the key-value store on one SQLite file in WAL mode, one row per key.
#include "engine/platform/Prefs.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/DatabaseFiles.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long a write waits for another connection (a backup tool, a second process) to let go of
// the file before it gives up and reports the failure.
constexpr int kBusyTimeoutMs = 1000;

// The value column has no declared type, so SQLite keeps what it is given: an int stays an int
// and a text stays a text, and a read of the other type can tell them apart.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value)";

enum class OpenOutcome { Ok, Damaged, Unavailable };

// The integrity check can report thousands of lines; the log gets the first few, on one line.
std::string summary(const std::string& report) {
    std::string out;
    int lines = 0;
    size_t start = 0;
    while (start < report.size() && lines < 3) {
        size_t end = report.find('\n', start);
        std::string line = report.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.find("***") == std::string::npos) {
            out += (out.empty() ? "" : "; ") + line;
            ++lines;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out.empty() ? report.substr(0, 200) : out;
}

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL rather than as "".
void bindText(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

} // namespace

struct Prefs::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool inMemory = false;
    std::mutex mutex; // the statements are shared; game code is single-threaded, tools may not be

    ~Db() {
        for (sqlite3_stmt* s : {get, set, has, remove, removeAll})
            sqlite3_finalize(s);
        if (handle)
            sqlite3_close_v2(handle);
    }

    std::string error() const { return handle ? sqlite3_errmsg(handle) : "no database"; }

    // Runs a statement whose rows do not matter (or whose first column of the first row does).
    int exec(const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(handle, sql, -1, &s, nullptr);
        if (rc != SQLITE_OK)
            return rc;
        bool first = true;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (first && firstValue) {
                const unsigned char* text = sqlite3_column_text(s, 0);
                *firstValue = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        sqlite3_finalize(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    }

    int prepareAll() {
        int rc = SQLITE_OK;
        for (auto [sql, out] : {
                 std::pair{"SELECT value FROM prefs WHERE key = ?1", &get},
                 std::pair{"INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           &set},
                 std::pair{"SELECT 1 FROM prefs WHERE key = ?1", &has},
                 std::pair{"DELETE FROM prefs WHERE key = ?1", &remove},
                 std::pair{"DELETE FROM prefs", &removeAll},
             })
            if ((rc = prepare(sql, out)) != SQLITE_OK)
                return rc;
        return rc;
    }

    // Opens the store at `path` (or in memory) and checks it; `reason` says what went wrong.
    static OpenOutcome open(const std::string& path, std::unique_ptr<Db>& out, std::string& reason,
                            bool inMemory);
};

// Opens the store at `path` and checks it. `reason` says what went wrong otherwise.
OpenOutcome Prefs::Db::open(const std::string& path, std::unique_ptr<Db>& out, std::string& reason,
                            bool inMemory) {
    auto db = std::make_unique<Db>();
    db->inMemory = inMemory;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(inMemory ? ":memory:" : path.c_str(), &db->handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        reason = db->error();
        std::error_code ec;
        // A file that is there but cannot be opened as a database (unreadable, a folder in its
        // place) is in the way just like a damaged one; a missing folder is not.
        bool inTheWay = !inMemory && fs::exists(path, ec);
        return isDamage(rc) || (inTheWay && (rc & 0xff) == SQLITE_CANTOPEN) ? OpenOutcome::Damaged
                                                                            : OpenOutcome::Unavailable;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);

    // The first statement reads the file's header: this is where a file that is not a database
    // shows itself. FULL makes every commit sync the log, so a write that returned survives a
    // crash of the process and of the machine.
    std::string mode;
    if (!inMemory) {
        rc = db->exec("PRAGMA journal_mode = WAL", &mode);
        if (rc == SQLITE_OK && mode != "wal" && !path.empty())
            Log::warning("Prefs: " + path + " stays in journal mode " + mode);
    }
    if (rc == SQLITE_OK)
        rc = db->exec("PRAGMA synchronous = FULL");
    std::string check;
    if (rc == SQLITE_OK)
        rc = db->exec("PRAGMA integrity_check", &check);
    if (rc == SQLITE_OK && check != "ok") {
        reason = "integrity check: " + summary(check);
        return OpenOutcome::Damaged;
    }
    if (rc == SQLITE_OK)
        rc = db->exec(kSchema);
    if (rc == SQLITE_OK)
        rc = db->prepareAll();
    if (rc != SQLITE_OK) {
        reason = db->error();
        return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable;
    }
    if (!inMemory && sqlite3_db_readonly(db->handle, "main") == 1)
        Log::error("Prefs: " + path + " can only be read; changes will not be kept");
    out = std::move(db);
    return OpenOutcome::Ok;
}

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    openOrRecover();
}

Prefs::~Prefs() = default;

void Prefs::openOrRecover() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);

    std::string reason;
    OpenOutcome outcome = Db::open(path_, db_, reason, false);
    if (outcome == OpenOutcome::Damaged) {
        db_.reset();
        std::string error;
        std::string aside = moveDatabaseAside(path_, error);
        if (aside.empty()) {
            Log::error("Prefs: could not move " + path_ + " aside: " + error);
        } else {
            Log::error("Prefs: " + path_ + " is damaged (" + reason + "); moved aside as " + aside +
                       " and starting a fresh store");
            outcome = Db::open(path_, db_, reason, false);
        }
    }
    if (outcome != OpenOutcome::Ok) {
        // The game still runs; it just cannot keep what changes in this session.
        Log::error("Prefs: cannot open " + path_ + " (" + reason +
                   "); progress will not be kept this session");
        db_.reset();
        Db::open(path_, db_, reason, true);
    }
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t fallback) {
    if (!db_)
        return fallback;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->get;
    bindText(s, 1, key);
    std::int32_t result = fallback;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            result = static_cast<std::int32_t>(v);
        else
            Log::warning("Prefs: the value under '" + std::string(key) + "' is not a 32-bit int");
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::error("Prefs: reading '" + std::string(key) + "' failed: " + db_->error());
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return result;
}

bool Prefs::setInt(std::string_view key, std::int32_t value) {
    if (!db_)
        return false;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->set;
    bindText(s, 1, key);
    sqlite3_bind_int64(s, 2, value);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return written(ok);
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    if (!db_)
        return std::string(fallback);
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->get;
    bindText(s, 1, key);
    std::string result(fallback);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        int bytes = sqlite3_column_bytes(s, 0);
        result.assign(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(bytes));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Log::error("Prefs: reading '" + std::string(key) + "' failed: " + db_->error());
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return result;
}

bool Prefs::setString(std::string_view key, std::string_view value) {
    if (!db_)
        return false;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->set;
    bindText(s, 1, key);
    bindText(s, 2, value);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return written(ok);
}

bool Prefs::hasKey(std::string_view key) {
    if (!db_)
        return false;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->has;
    bindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::error("Prefs: looking up '" + std::string(key) + "' failed: " + db_->error());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_ROW;
}

bool Prefs::deleteKey(std::string_view key) {
    if (!db_)
        return false;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->remove;
    bindText(s, 1, key);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return written(ok);
}

bool Prefs::deleteAll() {
    if (!db_)
        return false;
    std::lock_guard lock(db_->mutex);
    sqlite3_stmt* s = db_->removeAll;
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return written(ok);
}

// Called with the statement's lock held. A full disk or a lock held elsewhere fails every write
// in a row; the log gets the reason once, when it starts, and a line when writing works again.
bool Prefs::written(bool ok) {
    // The session's stand-in in memory keeps what it is given, but none of it is durable (its
    // opening said why).
    if (db_->inMemory)
        return false;
    if (!ok && !failing_)
        Log::error("Prefs: cannot write to " + path_ + ": " + db_->error());
    else if (ok && failing_)
        Log::info("Prefs: writing to " + path_ + " works again");
    failing_ = !ok;
    return ok;
}

// --- the process-wide store ---

namespace {
std::mutex gInstanceMutex;
std::unique_ptr<Prefs> gInstance;
} // namespace

std::string Prefs::defaultPath() {
    // Without a data folder the store is a temporary one (SQLite's own, for an empty name)
    // rather than a file in whatever the working folder happens to be.
    std::string folder = defaultDataFolder();
    return folder.empty() ? std::string() : (fs::path(folder) / "prefs.sqlite").string();
}

Prefs& Prefs::instance() {
    std::lock_guard lock(gInstanceMutex);
    if (!gInstance)
        gInstance = std::make_unique<Prefs>(defaultPath());
    return *gInstance;
}

void Prefs::open(std::string path) {
    std::lock_guard lock(gInstanceMutex);
    gInstance.reset(); // the old file is closed before the new one opens, even when they are one
    gInstance = std::make_unique<Prefs>(std::move(path));
}

void Prefs::close() {
    std::lock_guard lock(gInstanceMutex);
    gInstance.reset();
}

bool Prefs::isOpen() {
    std::lock_guard lock(gInstanceMutex);
    return gInstance != nullptr;
}

} // namespace engine
