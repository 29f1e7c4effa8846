// AnalyticsSummary: what the analytics sink recorded, counted by category, location and type,
// for the events command and for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct AnalyticsSummary {
    // postMessage records with the same category, location and type.
    struct MessageCount {
        std::string eventName, location, type;
        long count = 0;
        bool operator==(const MessageCount&) const = default;
    };
    // TJ_Event records with the same event text: how many calls and the sum of their values.
    struct CounterCount {
        std::string event;
        long calls = 0;
        long total = 0;
        bool operator==(const CounterCount&) const = default;
    };

    std::vector<MessageCount> messages; // most frequent first, then by name
    std::vector<CounterCount> counters; // likewise
    long records = 0;
    std::string firstTime, lastTime;

    // Reads the database read-only (it is never created or changed); nullopt with the reason in
    // `error` when there is no usable database at `path`.
    static std::optional<AnalyticsSummary> read(const std::string& path, std::string* error = nullptr);
    // A plain-text table for the terminal.
    std::string format() const;
};
