// Prefs: the key-value store on one SQLite file in WAL mode, one row per key.
#include "engine/platform/Prefs.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/DatabaseFiles.hpp"
#include "engine/platform/DatabaseSalvage.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long a write waits for another connection (a backup tool, a second process) to let go of
// the file before it gives up and reports the failure.
constexpr int kBusyTimeoutMs = 1000;

// The log is copied into the file every few pages and cut back after it, so that the store's
// own files stay small on a small disk.
constexpr int kCheckpointPages = 16;
constexpr int kLogBytesKept = 16 * 1024;

// Below this much room a write that fails is taken for one that found the disk full, whatever
// SQLite names as its reason (a log that cannot be made, a short write).
constexpr std::uint64_t kLowRoomBytes = 64 * 1024;

// The value column has no declared type, so SQLite keeps what it is given: an int stays an int
// and a text stays a text, and a read of the other type can tell them apart.
// Why a store with no file (no folder for the player's data is known) writes nothing.
constexpr const char* kNoFolder = "no folder for the player's data is known (no home folder)";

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

std::mutex gInstanceMutex;
std::unique_ptr<engine::Prefs> gInstance;

std::mutex gGiversMutex;
std::map<const void*, std::function<void()>>& spaceGivers() {
    static std::map<const void*, std::function<void()>> givers;
    return givers;
}

} // namespace

// One connection with its prepared statements.
struct Prefs::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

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

    using Rows = std::map<std::string, Value, std::less<>>;
    // Opens the store at `path` for writing and checks it; `reason` says what went wrong. Only a
    // file SQLite itself reports as damaged is Damaged; a file that can only be read, or not at
    // all, is Unavailable here (it is then read through openCopy()).
    static OpenOutcome open(const std::string& path, std::unique_ptr<Db>& out, std::string& reason);
    // A database in memory holding `rows`. Null only when memory itself fails.
    static std::unique_ptr<Db> openCopy(const Rows& rows, size_t* rowsCopied);
    // The rows SQLite can read from the file at `path`, the damaged one's included; `readable`
    // says whether the file could be read as a database at all.
    static Rows readableRows(const std::string& path, bool* readable = nullptr);
    // Every row that can be had from a damaged file: SQLite's own read first, then the rows
    // found page by page past the damage for the keys it could not reach.
    static Rows salvagedRows(const std::string& path);
};

OpenOutcome Prefs::Db::open(const std::string& path, std::unique_ptr<Db>& out, std::string& reason) {
    auto db = std::make_unique<Db>();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db->handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A file that cannot be opened (no permission, a folder in its place, a missing folder)
        // is not damaged: it may hold the player's progress intact.
        reason = db->error();
        return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable;
    }
    sqlite3_extended_result_codes(db->handle, 1);
    sqlite3_busy_timeout(db->handle, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db->handle, "main") == 1) {
        reason = "the file can only be read";
        return OpenOutcome::Unavailable;
    }

    // The first statement reads the file's header: this is where a file that is not a database
    // shows itself. FULL makes every commit sync the log, so a write that returned survives a
    // crash of the process and of the machine.
    std::string mode;
    rc = db->exec("PRAGMA journal_mode = WAL", &mode);
    if (rc == SQLITE_OK && mode != "wal" && !path.empty())
        Log::warning("Prefs: " + path + " stays in journal mode " + mode);
    if (rc == SQLITE_OK)
        rc = db->exec("PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK)
        rc = db->exec(("PRAGMA wal_autocheckpoint = " + std::to_string(kCheckpointPages)).c_str());
    if (rc == SQLITE_OK)
        rc = db->exec(("PRAGMA journal_size_limit = " + std::to_string(kLogBytesKept)).c_str());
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
    out = std::move(db);
    return OpenOutcome::Ok;
}

namespace {

// A read-only connection to a file: first as a reader among others, then, where not even the
// lock files can be made (a read-only folder or mount), as a file nobody changes.
sqlite3* openForReading(const std::string& path) {
    for (const char* how : {"?mode=ro", "?immutable=1"}) {
        sqlite3* handle = nullptr;
        std::string uri = "file:";
        for (char c : path) {
            // The few characters a file URI gives a meaning of its own.
            if (c == '%' || c == '?' || c == '#')
                uri += c == '%' ? "%25" : c == '?' ? "%3f" : "%23";
            else
                uri += c;
        }
        uri += how;
        if (sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(handle, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
                SQLITE_OK)
            return handle;
        sqlite3_close_v2(handle);
    }
    return nullptr;
}

} // namespace

Prefs::Db::Rows Prefs::Db::readableRows(const std::string& path, bool* readable) {
    Rows rows;
    std::error_code ec;
    if (readable)
        *readable = false;
    if (!fs::is_regular_file(path, ec))
        return rows;
    sqlite3* handle = openForReading(path);
    if (!handle)
        return rows;
    if (readable)
        *readable = true;
    // A damaged page ends a scan; reading from both ends keeps the rows on either side of it.
    for (const char* sql : {"SELECT key, value FROM prefs ORDER BY rowid",
                            "SELECT key, value FROM prefs ORDER BY rowid DESC"}) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) != SQLITE_OK)
            break;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(s, 0);
            if (!key)
                continue;
            std::string k(reinterpret_cast<const char*>(key),
                          static_cast<size_t>(sqlite3_column_bytes(s, 0)));
            if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(s, 1);
                if (v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max())
                    rows.emplace(std::move(k), static_cast<std::int32_t>(v));
            } else if (sqlite3_column_type(s, 1) == SQLITE_TEXT) {
                const unsigned char* text = sqlite3_column_text(s, 1);
                rows.emplace(std::move(k), std::string(text ? reinterpret_cast<const char*>(text) : "",
                                                       static_cast<size_t>(sqlite3_column_bytes(s, 1))));
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(handle);
    return rows;
}

Prefs::Db::Rows Prefs::Db::salvagedRows(const std::string& path) {
    Rows rows = readableRows(path);
    const size_t bySqlite = rows.size();
    for (SalvagedRow& row : salvageRows(path)) {
        // Rows of the store's own table: a text key and an int or a text.
        if (row.columns.size() != 2 || row.columns[0].kind != SalvagedValue::Kind::Text)
            continue;
        SalvagedValue& v = row.columns[1];
        if (v.kind == SalvagedValue::Kind::Integer && v.integer >= std::numeric_limits<std::int32_t>::min() &&
            v.integer <= std::numeric_limits<std::int32_t>::max())
            rows.emplace(std::move(row.columns[0].bytes), static_cast<std::int32_t>(v.integer));
        else if (v.kind == SalvagedValue::Kind::Text)
            rows.emplace(std::move(row.columns[0].bytes), std::move(v.bytes));
    }
    if (rows.size() > bySqlite)
        Log::info("Prefs: " + std::to_string(rows.size() - bySqlite) +
                  " more keys were read page by page past the damage");
    return rows;
}

std::unique_ptr<Prefs::Db> Prefs::Db::openCopy(const Rows& rows, size_t* rowsCopied) {
    auto db = std::make_unique<Db>();
    if (sqlite3_open_v2(":memory:", &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        db->exec(kSchema) != SQLITE_OK || db->prepareAll() != SQLITE_OK)
        return nullptr;
    size_t copied = 0;
    for (auto& [key, value] : rows) {
        bindText(db->set, 1, key);
        if (auto* i = std::get_if<std::int32_t>(&value))
            sqlite3_bind_int64(db->set, 2, *i);
        else
            bindText(db->set, 2, std::get<std::string>(value));
        copied += sqlite3_step(db->set) == SQLITE_DONE ? 1 : 0;
        sqlite3_reset(db->set);
        sqlite3_clear_bindings(db->set);
    }
    if (rowsCopied)
        *rowsCopied = copied;
    return db;
}

// --- the store ---

std::function<void()>& Prefs::troubleHandler() {
    static std::function<void()> handler;
    return handler;
}

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    openOrRecover();
}

Prefs::~Prefs() = default;

void Prefs::openOrRecover() {
    if (path_.empty()) {
        // No folder for the player's data is known at all (no home folder): the session runs in
        // memory and the player hears that progress cannot be saved, as when the folder cannot
        // be made.
        db_ = Db::openCopy({}, nullptr);
        writable_ = false;
        lastError_ = kNoFolder;
        Log::error(std::string("Prefs: ") + kNoFolder + "; changes are kept for this session only");
        troubled_ = true;
        return;
    }
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);

    std::string reason;
    OpenOutcome outcome = Db::open(path_, db_, reason);
    Db::Rows rows;
    bool readable = false;
    if (outcome == OpenOutcome::Damaged) {
        db_.reset();
        // Every value that can still be read goes into the fresh store; the damaged file is
        // kept aside as it is.
        rows = Db::salvagedRows(path_);
        readable = true;
        std::string error;
        std::string aside = moveDatabaseAside(path_, error);
        if (aside.empty()) {
            // It stays where it is, and the session runs on what could be read from it.
            Log::error("Prefs: " + path_ + " is damaged (" + reason +
                       ") and could not be moved aside: " + error);
        } else {
            Log::error("Prefs: " + path_ + " is damaged (" + reason + "); moved aside as " + aside +
                       ", starting a fresh store with the " + std::to_string(rows.size()) +
                       " keys that could still be read");
            damagedKept_ = rows.size();
            outcome = Db::open(path_, db_, reason);
            for (auto& [key, value] : rows)
                pending_.emplace(key, value);
            if (outcome == OpenOutcome::Ok)
                flushLocked();
            rows.clear(); // they are in pending_
        }
    } else if (outcome != OpenOutcome::Ok) {
        rows = Db::readableRows(path_, &readable);
    }
    if (outcome != OpenOutcome::Ok) {
        // The player's progress is shown as it is on disk; what changes stays in memory until
        // the file can be written again.
        db_.reset();
        size_t copied = 0;
        db_ = Db::openCopy(rows, &copied);
        writable_ = false;
        // Something is there that could not be read at all (no permission, a folder in its
        // place, a lock held elsewhere): the session's changes start from the defaults and must
        // never land on the player's saved values.
        blind_ = !readable && !path_.empty() && fs::exists(fs::symlink_status(path_, ec));
        Log::error("Prefs: cannot write to " + path_ + " (" + reason + "); read " + std::to_string(copied) +
                   " keys" +
                   (blind_ ? ", and the file is left as it is: nothing of this session is written to it"
                           : ", and changes are kept for this session until it can be written"));
        troubled_ = true;
    }
}

std::int32_t Prefs::getInt(std::string_view key, std::int32_t fallback) {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(key); it != pending_.end()) {
        auto* v = std::get_if<std::int32_t>(&it->second);
        return v ? *v : fallback;
    }
    if (!db_)
        return fallback;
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

std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(key); it != pending_.end()) {
        auto* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(fallback);
    }
    if (!db_)
        return std::string(fallback);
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

bool Prefs::hasKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(key); it != pending_.end())
        return !std::holds_alternative<std::monostate>(it->second);
    if (!db_)
        return false;
    sqlite3_stmt* s = db_->has;
    bindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::error("Prefs: looking up '" + std::string(key) + "' failed: " + db_->error());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_ROW;
}

bool Prefs::setInt(std::string_view key, std::int32_t value) {
    return change(key, value);
}

bool Prefs::setString(std::string_view key, std::string_view value) {
    return change(key, std::string(value));
}

bool Prefs::deleteKey(std::string_view key) {
    return change(key, std::monostate{});
}

bool Prefs::deleteAll() {
    bool ok = false;
    {
        std::lock_guard lock(mutex_);
        pending_.clear();
        if (writable_ && db_) {
            ok = sqlite3_step(db_->removeAll) == SQLITE_DONE;
            sqlite3_reset(db_->removeAll);
        }
        ok = written(ok);
    }
    notifyTrouble();
    return ok;
}

bool Prefs::retry() {
    bool ok;
    {
        std::lock_guard lock(mutex_);
        ok = pending_.empty() || written(flushLocked());
    }
    notifyTrouble();
    return ok;
}

bool Prefs::allSaved() {
    std::lock_guard lock(mutex_);
    return writable_ && pending_.empty();
}

bool Prefs::batch(const std::function<void()>& changes) {
    {
        std::lock_guard lock(mutex_);
        ++batchDepth_;
    }
    struct End {
        Prefs& store;
        ~End() {
            std::lock_guard lock(store.mutex_);
            --store.batchDepth_;
        }
    };
    {
        End end{*this};
        if (changes)
            changes();
    }
    bool ok;
    {
        std::lock_guard lock(mutex_);
        if (batchDepth_ > 0)
            return true; // an outer batch stores it
        ok = pending_.empty() || written(flushLocked());
    }
    notifyTrouble();
    return ok;
}

bool Prefs::change(std::string_view key, Value value) {
    bool ok;
    {
        std::lock_guard lock(mutex_);
        if (auto it = pending_.find(key); it != pending_.end())
            it->second = std::move(value);
        else
            pending_.emplace(std::string(key), std::move(value));
        if (batchDepth_ > 0)
            return true;
        ok = written(flushLocked());
    }
    notifyTrouble();
    return ok;
}

// Writes every change kept in memory; when the disk has no room for them, those who share it
// give their space back first and the write is tried once more.
bool Prefs::flushLocked() {
    if (blind_) {
        lastError_ = "its saved values could not be read, so they are not written over";
        return false;
    }
    if (writePendingLocked())
        return true;
    if (!outOfRoomLocked())
        return false;
    makeRoomLocked();
    return writePendingLocked();
}

// A write that failed for want of room: SQLite says so, or the disk is as good as full.
bool Prefs::outOfRoomLocked() const {
    if (full_)
        return true;
    auto room = path_.empty() ? std::nullopt : diskRoom(path_);
    return room && room->available < kLowRoomBytes;
}

// The analytics (and whoever else keeps files beside the store) give back their space, and the
// store's own log is copied into its file and cut to nothing.
void Prefs::makeRoomLocked() {
    if (!failing_)
        Log::warning("Prefs: no room on the disk for " + path_ + " (" + lastError_ +
                     "); asking for space back and trying again");
    std::vector<std::function<void()>> givers;
    {
        std::lock_guard lock(gGiversMutex);
        for (auto& [owner, giveBack] : spaceGivers())
            givers.push_back(giveBack);
    }
    for (auto& giveBack : givers)
        giveBack();
    if (writable_ && db_)
        db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// Writes every change kept in memory in one transaction; they stay kept when it fails. A store
// that could not be written when it opened tries the file again first.
bool Prefs::writePendingLocked() {
    full_ = false;
    if (!writable_ && path_.empty()) {
        lastError_ = kNoFolder;
        return false;
    }
    if (!writable_) {
        std::string reason;
        std::unique_ptr<Db> file;
        std::error_code ec;
        if (fs::path parent = fs::path(path_).parent_path(); !parent.empty())
            fs::create_directories(parent, ec);
        if (Db::open(path_, file, reason) != OpenOutcome::Ok) {
            lastError_ = reason;
            return false;
        }
        db_ = std::move(file);
        writable_ = true;
        Log::info("Prefs: " + path_ + " can be written again");
    }
    if (db_->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        lastError_ = db_->error();
        full_ = (sqlite3_extended_errcode(db_->handle) & 0xff) == SQLITE_FULL ||
                sqlite3_system_errno(db_->handle) == ENOSPC;
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : pending_) {
        sqlite3_stmt* s = std::holds_alternative<std::monostate>(value) ? db_->remove : db_->set;
        bindText(s, 1, key);
        if (auto* i = std::get_if<std::int32_t>(&value))
            sqlite3_bind_int64(s, 2, *i);
        else if (auto* t = std::get_if<std::string>(&value))
            bindText(s, 2, *t);
        ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (!ok)
            break;
    }
    if (ok && db_->exec("COMMIT") == SQLITE_OK) {
        pending_.clear();
        return true;
    }
    lastError_ = db_->error();
    full_ = (sqlite3_extended_errcode(db_->handle) & 0xff) == SQLITE_FULL ||
            sqlite3_system_errno(db_->handle) == ENOSPC;
    db_->exec("ROLLBACK");
    return false;
}

// A full disk or a lock held elsewhere fails every write in a row; the log gets the reason once,
// when it starts, and a line when writing works again.
bool Prefs::written(bool ok) {
    if (!ok && !failing_) {
        Log::error("Prefs: cannot write to " + path_ + ": " + lastError_ +
                   (blind_ ? "; changes are kept for this session only"
                           : "; changes are kept for this session and written when it works again"));
        troubled_ = true;
    } else if (ok && failing_) {
        Log::info("Prefs: every change is written to " + path_ + " again");
    }
    failing_ = !ok;
    return ok;
}

// The player hears once per store that progress cannot be saved; outside the lock, as the
// handler talks to the host and may read the store.
void Prefs::notifyTrouble() {
    bool tell = false;
    std::optional<size_t> damaged;
    {
        std::lock_guard lock(mutex_);
        tell = troubled_ && !told_ && troubleHandler();
        told_ = told_ || tell;
        if (damagedKept_ && !damageTold_ && damageHandler()) {
            damaged = damagedKept_;
            damageTold_ = true;
        }
    }
    if (damaged)
        damageHandler()(*damaged);
    if (tell)
        troubleHandler()();
}

std::function<void(std::size_t)>& Prefs::damageHandler() {
    static std::function<void(std::size_t)> handler;
    return handler;
}

void Prefs::setDamageHandler(std::function<void(std::size_t)> handler) {
    damageHandler() = std::move(handler);
    tellInstance();
}

void Prefs::setSpaceGiver(const void* owner, std::function<void()> giveBack) {
    std::lock_guard lock(gGiversMutex);
    if (giveBack)
        spaceGivers()[owner] = std::move(giveBack);
    else
        spaceGivers().erase(owner);
}

void Prefs::setTroubleHandler(std::function<void()> handler) {
    troubleHandler() = std::move(handler);
    tellInstance();
}

// A handler set after the process-wide store opened hears at once what it has to tell.
void Prefs::tellInstance() {
    Prefs* store = nullptr;
    {
        std::lock_guard lock(gInstanceMutex);
        store = gInstance.get();
    }
    if (store)
        store->notifyTrouble();
}

// --- the process-wide store ---

std::string Prefs::defaultPath() {
    // Without any data folder known the store runs in memory and says so, rather than being a
    // file in whatever the working folder happens to be.
    std::string folder = defaultDataFolder();
    if (folder.empty()) // it cannot be made: the store then runs in memory and says so
        folder = dataFolderName();
    return folder.empty() ? std::string() : (fs::path(folder) / "prefs.sqlite").string();
}

Prefs& Prefs::instance() {
    Prefs* made = nullptr;
    Prefs* store = nullptr;
    {
        std::lock_guard lock(gInstanceMutex);
        if (!gInstance) {
            gInstance = std::make_unique<Prefs>(defaultPath());
            made = gInstance.get();
        }
        store = gInstance.get();
    }
    if (made)
        made->notifyTrouble();
    return *store;
}

void Prefs::open(std::string path) {
    Prefs* store = nullptr;
    {
        std::lock_guard lock(gInstanceMutex);
        gInstance.reset(); // the old file is closed before the new one opens, even when they are one
        gInstance = std::make_unique<Prefs>(std::move(path));
        store = gInstance.get();
    }
    store->notifyTrouble();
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
