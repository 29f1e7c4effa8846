// Clock: local date and time and the system language, both settable by tests.
#pragma once

#include <optional>
#include <string>

namespace engine {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1; // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;
    int dayOfWeek = 4; // 0 Sunday .. 6 Saturday

    // "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss"
    std::string dateText() const;
    std::string text() const;
    bool operator==(const LocalDateTime&) const = default;
};

class Clock {
public:
    static LocalDateTime now();
    // Fixes the local time for tests (nullopt: back to the real clock).
    static void setNow(std::optional<LocalDateTime> fixed);
    // Builds a full date from year, month, day, with the weekday filled in.
    static LocalDateTime date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // The system language as an English name ("English", "Chinese", ...), from the locale.
    static std::string systemLanguage();
    static void setSystemLanguage(std::optional<std::string> language);
};

} // namespace engine
