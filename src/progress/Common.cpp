// Common: the mode name and the lookups over the level tables.
#include "progress/Common.hpp"

#include "engine/core/Clock.hpp"

#include <algorithm>
#include <cstdio>

std::string Common::getModeName() {
    switch (gameStage) {
    case GameStage::eEasy:
        return "Easy";
    case GameStage::eHard:
        return "Hard";
    default:
        return "";
    }
}

std::string Common::stageName(GameStage stage) {
    switch (stage) {
    case GameStage::eEasy:
        return "eEasy";
    case GameStage::eHard:
        return "eHard";
    case GameStage::eQiQiaoBan:
        return "eQiQiaoBan";
    }
    // A value cast in from outside the enumeration: its number keeps such keys apart.
    return std::to_string(static_cast<std::int32_t>(stage));
}

int Common::levelCount(GameStage stage) {
    // The enumerator's number is the table index: eEasy 0 gives 90, eHard 1 gives 21, eQiQiaoBan 2
    // gives 1. The range check must come before the array access, because a GameStage cast from a
    // stray integer can hold any number.
    const auto i = static_cast<std::int32_t>(stage);
    if (i < 0 || i >= static_cast<std::int32_t>(SUM_LEVEL_ARRAY.size()))
        return 0;
    return SUM_LEVEL_ARRAY[static_cast<size_t>(i)];
}

bool Common::isInGeniusLevelArray(int level) {
    return std::find(GENIUS_LEVEL_ARRAY.begin(), GENIUS_LEVEL_ARRAY.end(), level) != GENIUS_LEVEL_ARRAY.end();
}

std::string Common::todayText() {
    const engine::LocalDateTime now = engine::Clock::now();
    char text[16];
    // The remainders bound the width of each field, so the text fits the 16-byte buffer; 7 March
    // 2024 gives "20240307".
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
    return text;
}

long Common::geniusSheetIndex(int row, int col) {
    if (row < 0 || col < 0 || col >= GENIUS_SHEET_COLUMNS)
        return -1;
    // Row 2, column 3 gives 2 * 10 + 3 = 23. Rows have no upper limit here.
    return static_cast<long>(row) * GENIUS_SHEET_COLUMNS + col;
}
