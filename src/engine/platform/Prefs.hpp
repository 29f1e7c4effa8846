// Prefs: the persistent key-value store of the player's progress (32-bit ints and texts).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Every call goes to the store: a read reads it, a write is durable when the call returns.
// Keys and values are bound as parameters, never pasted into SQL. A damaged or unreadable
// database file is moved aside (with a log line) and a fresh one is started.
class Prefs {
public:
    // Opens (or creates) the store in `path`, making missing folders; an empty path gives a
    // temporary store. When the file cannot be used at all, the store lives in memory for the
    // session (logged). Use the static accessors below in game code.
    explicit Prefs(std::string path);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Writes return true once the change is durable, false when the store refused it (locked by
    // another connection, disk full, read-only); the first of a run of failures is logged with
    // its reason, the key is the caller's to report.
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0);
    bool setInt(std::string_view key, std::int32_t value);
    std::string getString(std::string_view key, std::string_view fallback = {});
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key);
    bool deleteKey(std::string_view key);
    bool deleteAll();
    const std::string& path() const { return path_; }

    // The process-wide store. open() replaces it; tests open one in a temporary folder. The
    // first instance() without an open() opens "prefs.sqlite" in defaultDataFolder().
    static Prefs& instance();
    // "prefs.sqlite" in defaultDataFolder(); empty (a temporary store) without a data folder.
    static std::string defaultPath();
    static void open(std::string path);
    static void close();
    static bool isOpen();

private:
    struct Db;
    void openOrRecover();
    bool written(bool ok);
    std::string path_;
    bool failing_ = false; // the last write failed; the next failure is not logged again
    std::unique_ptr<Db> db_;
};

} // namespace engine
