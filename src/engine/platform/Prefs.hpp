// Prefs: the persistent key-value store of the player's progress (32-bit ints and texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Every call goes to the store: a read reads it, a write is durable when the call returns true.
// Keys and values are bound as parameters, never pasted into SQL. Only a file SQLite reports as
// damaged is moved aside (with a log line), after every row that can still be read is copied
// out of it, and a fresh one is started with them; the player is told how many were kept. A file
// that is there but cannot be read (no permission, a folder in its place, a lock held elsewhere)
// is never moved or written over: the session runs in memory. A write the file refuses (disk
// full, read-only, locked) returns false and is kept in memory: reads see it for the rest of the
// session, and it is written with the next write that succeeds, or by retry(). A write that
// finds the disk full first asks those who share the disk to give their space back, then tries
// again.
class Prefs {
public:
    // Opens (or creates) the store in `path`, making missing folders; an empty path (no folder
    // for the player's data is known) gives a store in memory that cannot be saved, and says so. A file that
    // cannot be written (a read-only folder or mount, a full disk) is read as it is and every change is kept
    // in memory until it can be written (logged). Use the static accessors below in game code.
    explicit Prefs(std::string path);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Writes return true once the change (and every change kept before it) is durable, false
    // when the store refused it (locked by another connection, disk full, read-only); the first
    // of a run of failures is logged with its reason, the key is the caller's to report.
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0);
    bool setInt(std::string_view key, std::int32_t value);
    std::string getString(std::string_view key, std::string_view fallback = {});
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key);
    bool deleteKey(std::string_view key);
    // Runs `changes` and stores every write they make together: one transaction on the file, so
    // it holds all of them or none of them (a refused batch is kept in memory whole, like any
    // refused write). Writes inside return true; the batch's result says whether they are
    // durable. Batches nest: the outermost one stores. Values that belong together (a claim
    // and its coins, a win and its level) go through here.
    bool batch(const std::function<void()>& changes);
    // Not kept when it fails: the store's keys are then left as they are.
    bool deleteAll();
    // Writes what is kept in memory; true when nothing is left unwritten.
    bool retry();
    // Whether every change so far is on disk.
    bool allSaved();
    const std::string& path() const { return path_; }

    // Called once per store, on the thread that wrote, the first time a change cannot be written
    // (or when a store that cannot be written opens): the player is told that progress cannot
    // be saved right now. Set at start-up; a store already in trouble calls it at once.
    static void setTroubleHandler(std::function<void()> handler);
    // Called once, like the trouble handler, when the store had to set a damaged file aside:
    // `kept` is the number of saved values that could be read from it and were kept.
    static void setDamageHandler(std::function<void(std::size_t kept)> handler);
    // Those who keep files of their own beside the store (the analytics) give their space back
    // when a write of progress finds the disk full; `giveBack` must not use the store. A null
    // one takes `owner`'s away. The write is tried again once they all have run.
    static void setSpaceGiver(const void* owner, std::function<void()> giveBack);

    // The process-wide store. open() replaces it; tests open one in a temporary folder. The
    // first instance() without an open() opens "prefs.sqlite" in defaultDataFolder().
    static Prefs& instance();
    // "prefs.sqlite" in defaultDataFolder(); empty (a store in memory) when no folder is known.
    static std::string defaultPath();
    static void open(std::string path);
    static void close();
    static bool isOpen();

private:
    struct Db;
    // A change kept in memory: a value, or (monostate) a deleted key.
    using Value = std::variant<std::monostate, std::int32_t, std::string>;
    void openOrRecover();
    bool change(std::string_view key, Value value);
    bool flushLocked();
    bool writePendingLocked();
    bool outOfRoomLocked() const;
    void makeRoomLocked();
    bool written(bool ok);
    void notifyTrouble();
    static void tellInstance();
    static std::function<void()>& troubleHandler();
    static std::function<void(std::size_t)>& damageHandler();

    std::string path_;
    std::mutex mutex_; // game code is single-threaded, tools may not be
    std::unique_ptr<Db> db_;
    bool writable_ = true; // false: db_ is a copy in memory of what the file held
    std::map<std::string, Value, std::less<>> pending_;
    std::string lastError_;
    bool failing_ = false; // the last write failed; the next failure is not logged again
    bool troubled_ = false;
    bool told_ = false;
    int batchDepth_ = 0; // writes wait for the outermost batch to end
    // A file was there that could not be read at all: what the session changes was made without
    // the player's saved values, so it is never written over them.
    bool blind_ = false;
    bool full_ = false;                      // the last write failed for want of room on the disk
    std::optional<std::size_t> damagedKept_; // a damaged file was set aside with this many values
    bool damageTold_ = false;
};

} // namespace engine
