// AnalyticsSummary: grouped counts straight from SQLite.
#include "app/AnalyticsSummary.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Copies the column, because SQLite's pointer is good only until the next step or finalize. NULL
// becomes an empty string. The text is fetched before its byte count, so the count belongs to the
// UTF-8 form.
std::string column(sqlite3_stmt* statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, index))
                : std::string();
}

// Runs a query and hands each row to `row`; false with the message in `error` on failure.
template <class F> bool each(sqlite3* db, const char* sql, std::string* error, F row) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return false;
    }
    int rc;
    // Rows reach the callback as they are read, so a failure midway leaves earlier ones delivered;
    // read discards the whole summary then.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        row(statement);
    if (rc != SQLITE_DONE && error)
        *error = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// Recorded texts come from outside: control characters (a terminal escape, a newline) are shown
// as '?' so that they cannot rewrite the terminal or break the table.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return out;
}

// Widths are bytes, and a text already at or over the width comes back uncut.
std::string pad(std::string text, size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

std::optional<AnalyticsSummary> AnalyticsSummary::read(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (error)
            *error = std::string("cannot open ") + path + ": " + sqlite3_errmsg(db);
        // A failed open can still leave a handle, which has to be closed after its message is
        // read.
        sqlite3_close(db);
        return std::nullopt;
    }
    // Waits up to two seconds for a lock another connection holds before a query fails as busy.
    sqlite3_busy_timeout(db, 2000);

    AnalyticsSummary summary;
    // An aggregate without GROUP BY gives one row even for an empty table: count 0 and NULL times,
    // which become empty strings.
    bool ok = each(db, "SELECT count(*), min(time), max(time) FROM events", error, [&](sqlite3_stmt* s) {
        summary.records = sqlite3_column_int64(s, 0);
        summary.firstTime = column(s, 1);
        summary.lastTime = column(s, 2);
    });
    // The && chain stops at the first failed query, so its message is the one reported.
    ok = ok &&
         each(db,
              "SELECT event_name, location, type, count(*) AS n FROM events WHERE method = 'postMessage' "
              "GROUP BY event_name, location, type ORDER BY n DESC, event_name, location, type",
              error, [&](sqlite3_stmt* s) {
                  summary.messages.push_back({column(s, 0), column(s, 1), column(s, 2),
                                              static_cast<long>(sqlite3_column_int64(s, 3))});
              });
    // total() gives 0.0 where sum() would give NULL, and its result is a float, hence the read as
    // double.
    ok = ok &&
         each(db,
              "SELECT location, count(*) AS n, total(value) FROM events WHERE method = 'TJ_Event' "
              "GROUP BY location ORDER BY n DESC, location",
              error, [&](sqlite3_stmt* s) {
                  summary.counters.push_back({column(s, 0), static_cast<long>(sqlite3_column_int64(s, 1)),
                                              static_cast<long>(sqlite3_column_double(s, 2))});
              });
    sqlite3_close(db);
    if (!ok) {
        if (error)
            *error = "not an analytics database (" + *error + "): " + path;
        return std::nullopt;
    }
    return summary;
}

std::string AnalyticsSummary::format() const {
    std::string out;
    if (records == 0)
        return "No events recorded.\n";
    out += std::to_string(records) + " records from " + firstTime + " to " + lastTime + "\n\n";

    // Starts at 8, the length of the headings "category" and "location". A longest name of 12
    // bytes makes the column 14 wide, two of them the gap.
    size_t nameWidth = 8, locationWidth = 8;
    for (auto& m : messages) {
        nameWidth = std::max(nameWidth, printable(m.eventName).size());
        locationWidth = std::max(locationWidth, printable(m.location).size());
    }
    out += "postMessage by category, location and type\n";
    out += "  " + pad("count", 7) + pad("category", nameWidth + 2) + pad("location", locationWidth + 2) +
           "type\n";
    for (auto& m : messages)
        out += "  " + pad(std::to_string(m.count), 7) + pad(printable(m.eventName), nameWidth + 2) +
               pad(printable(m.location), locationWidth + 2) + printable(m.type) + "\n";

    out += "\nTJ_Event by event\n";
    out += "  " + pad("calls", 7) + pad("total", 7) + "event\n";
    for (auto& c : counters)
        out += "  " + pad(std::to_string(c.calls), 7) + pad(std::to_string(c.total), 7) + printable(c.event) +
               "\n";
    return out;
}
