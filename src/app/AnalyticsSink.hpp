// AnalyticsSink: the desktop host's analytics service. Every "postMessage" and "TJ_Event" is
// appended to a SQLite table and to a JSON-lines file beside it, each record with its time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class AnalyticsSink {
public:
    static constexpr const char* kDatabaseName = "analytics.db";
    static constexpr const char* kJsonLinesName = "analytics.jsonl";
    // Events kept in memory at most while the files cannot be written; the oldest go first.
    static constexpr size_t kMaxPending = 10000;
    // The analytics never take the room the player's progress needs: their files (the table, its
    // logs and the lines file) together keep within kMaxBytes and a quarter of their disk (but
    // never less than kLeastBudgetBytes, what an open table takes with its logs and some events),
    // the oldest events going first, and nothing is written while the disk has less than the
    // smaller of kReserveBytes and a quarter of it left. Events wait in memory meanwhile.
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;
    static constexpr std::uintmax_t kLeastBudgetBytes = 96 * 1024;
    static constexpr std::uintmax_t kReserveBytes = 1024 * 1024;

    // Opens (or creates) both files in `folder`, creating the folder. A file that is not a
    // usable database is moved aside as "<name>.damaged-<time>" and a fresh one started. A file
    // that cannot be created or written (a full disk, a read-only folder) is not damaged: the
    // session's events are kept in memory and written with the next event that can be.
    // While it is open, a write of progress that finds the disk full has it give its space back
    // first (see giveSpaceBack()).
    explicit AnalyticsSink(std::string folder);
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // `payload` is the message's JSON text; its page_location and type are kept in their own
    // columns when it is a JSON object, and the text itself is kept as sent either way.
    void postMessage(const std::string& eventName, const std::string& payload);
    void tjEvent(const std::string& event, int value);

    // Gives the disk back every byte of the analytics files: the events recorded so far are
    // dropped (logged with their number), those not yet written wait in memory, and writing
    // starts again once the disk has its reserve back.
    void giveSpaceBack();

    bool databaseOpen() const { return db_ != nullptr; }
    // Events not yet in both files.
    size_t pendingEvents() const { return pending_.size(); }
    const std::string& databasePath() const { return databasePath_; }
    const std::string& jsonLinesPath() const { return jsonLinesPath_; }

private:
    struct Record {
        std::string method, eventName, location, type, payload;
        bool hasValue = false;
        int value = 0;
        std::string time;
    };
    void append(Record record);
    void flush();
    bool ensureDatabase();
    static bool isDamage(int rc);
    int openDatabase();
    void closeDatabase();
    bool insert(const Record& record);
    static std::string line(const Record& record);
    bool keepWithinBudget();
    void trimLines(std::uintmax_t keep);
    void trimTable();

    std::string folder_;
    std::string databasePath_;
    std::string jsonLinesPath_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    // The session's events that one of the files still lacks, oldest first; the first
    // tableWritten_ are in the table, the first linesWritten_ in the lines file.
    std::deque<Record> pending_;
    size_t tableWritten_ = 0;
    size_t linesWritten_ = 0;
    size_t dropped_ = 0;
    bool writeFailing_ = false;
    bool linesFailing_ = false;
    bool heldBack_ = false; // the last flush wrote nothing for want of room (logged once)
};
