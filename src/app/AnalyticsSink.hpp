// AnalyticsSink: the desktop host's analytics service. Every "postMessage" and "TJ_Event" is
// appended to a SQLite table and to a JSON-lines file beside it, each record with its time.
#pragma once

#include <fstream>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class AnalyticsSink {
public:
    static constexpr const char* kDatabaseName = "analytics.db";
    static constexpr const char* kJsonLinesName = "analytics.jsonl";

    // Opens (or creates) both files in `folder`, creating the folder. A file that is not a
    // usable database is moved aside as "<name>.damaged-<time>" and a fresh one started; if even
    // that fails, events still go to the JSON-lines file.
    explicit AnalyticsSink(std::string folder);
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    // `payload` is the message's JSON text; its page_location and type are kept in their own
    // columns when it is a JSON object, and the text itself is kept as sent either way.
    void postMessage(const std::string& eventName, const std::string& payload);
    void tjEvent(const std::string& event, int value);

    bool databaseOpen() const { return db_ != nullptr; }
    const std::string& databasePath() const { return databasePath_; }
    const std::string& jsonLinesPath() const { return jsonLinesPath_; }

private:
    struct Record {
        std::string method, eventName, location, type, payload;
        bool hasValue = false;
        int value = 0;
    };
    void append(const Record& record);
    // The record as one line of the JSON-lines file.
    static std::string jsonLine(const Record& record, const std::string& time);
    bool openDatabase();
    void closeDatabase();

    std::string folder_;
    std::string databasePath_;
    std::string jsonLinesPath_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::ofstream lines_;
};
