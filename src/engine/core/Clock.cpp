// Clock: the local date and time and the system language, with test overrides.
#include "engine/core/Clock.hpp"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
// Guards both overrides below, which any thread may set or read. An empty optional means no
// override, so the real clock or the environment answers.
std::mutex gMutex;
std::optional<LocalDateTime> gFixed;
std::optional<std::string> gLanguage;

int weekday(int y, int m, int d) {
    // Sakamoto's method: 0 = Sunday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the year's end. For 2024-01-01, y becomes 2023 and the sum 2023 + 505 - 20 + 5 + 0 + 1 =
    // 2514 leaves 1, a Monday.
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
} // namespace

std::string LocalDateTime::dateText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string LocalDateTime::text() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// The parts are stored as given, with no range check or carry into the next unit. The month must
// be 1 to 12, since weekday() indexes its table with it.
LocalDateTime Clock::date(int year, int month, int day, int hour, int minute, int second) {
    LocalDateTime t{year, month, day, hour, minute, second, weekday(year, month, day)};
    return t;
}

LocalDateTime Clock::now() {
    {
        std::lock_guard lock(gMutex);
        // A fixed time is returned whole, weekday included, and stands still until setNow() is
        // called again.
        if (gFixed)
            return *gFixed;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, hence the offsets; its weekday already starts
    // at 0 for Sunday.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

void Clock::setNow(std::optional<LocalDateTime> fixed) {
    std::lock_guard lock(gMutex);
    gFixed = fixed;
}

std::string Clock::systemLanguage() {
    {
        std::lock_guard lock(gMutex);
        if (gLanguage)
            return *gLanguage;
    }
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string locale;
    // The first variable that is set and not empty wins, so an empty LC_ALL falls through to the
    // next.
    for (const char* v : vars)
        if (const char* value = std::getenv(v); value && *value) {
            locale = value;
            break;
        }
    // "de_DE.UTF-8" is cut to "de". An empty locale stays empty and matches no entry below.
    std::string code = locale.substr(0, 2);
    struct Pair {
        const char* code;
        const char* name;
    };
    static const Pair names[] = {{"en", "English"},  {"zh", "Chinese"}, {"de", "German"},
                                 {"fr", "French"},   {"es", "Spanish"}, {"it", "Italian"},
                                 {"ja", "Japanese"}, {"ko", "Korean"},  {"pt", "Portuguese"},
                                 {"ru", "Russian"},  {"nl", "Dutch"},   {"tr", "Turkish"}};
    for (auto& p : names)
        if (code == p.code)
            return p.name;
    // "C", "POSIX" and unset locales read as English, as a desktop with no language set would.
    return "English";
}

void Clock::setSystemLanguage(std::optional<std::string> language) {
    std::lock_guard lock(gMutex);
    gLanguage = std::move(language);
}

} // namespace engine
