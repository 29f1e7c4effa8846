// fuzz_saved: saved values read back through a game start and a few moves. An input is a
// preference file's content as lines "key=value" (a value that is a whole number is stored as
// one, anything else as text), written into a real store; the game then starts on it from the
// loading scene, opens a level from the menu and a random player makes a few moves on it.
// Whatever was saved, the game must start and play without a crash or a sanitizer's report.
// With FUZZ_MAKE_SEED=<folder> set, the target plays from a fresh store for a while, writes the
// store's rows in the input's form to files in <folder> (after a short and a longer stretch of
// play) and exits, so the seeds are what the game itself saved.
#include "GameHarness.hpp"

#include "engine/platform/Prefs.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "tools/monkey/Monkey.hpp"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The values are the store's from the first read: what GameDataManager and the game's statics
// hold from the last input goes back to how a fresh process has them.
void freshProcessState() {
    Common::NO_AD = false;
    Common::gState = GameState::eReady;
    Common::isGeniusLevel = false;
    Common::gameStage = GameStage::eEasy;
    auto& gdm = GameDataManager::instance();
    gdm.isStartChallenge = false;
    gdm.showInterstitialAd = 0;
    gdm.forgetCachedLevels();
}

void writeStore(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    engine::Prefs store(path);
    std::istringstream lines(text);
    std::string line;
    for (int n = 0; n < 200 && std::getline(lines, line); ++n) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (!value.empty() && error == std::errc() && end == value.data() + value.size())
            store.setInt(key, number);
        else
            store.setString(key, value);
    }
}

// The store's rows as the input's lines.
std::string rowsOf(const std::string& path) {
    std::string out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY rowid", -1, &rows, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW) {
                const auto* key = sqlite3_column_text(rows, 0);
                const auto* value = sqlite3_column_text(rows, 1);
                out += std::string(key ? reinterpret_cast<const char*>(key) : "") + "=" +
                       (value ? reinterpret_cast<const char*>(value) : "") + "\n";
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return out;
}

void makeSeeds(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    const std::string path = (fuzzgame::scratchFolder("fuzz-saved") / "seed.sqlite").string();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    freshProcessState();
    auto driver = fuzzgame::startGame(path);
    fuzzgame::tapNode(*driver, "Canvas/MainMenu/BtnPlay");
    Monkey player(*driver, 7);
    int played = 0;
    for (int stretch : {300, 3000}) {
        for (; played < stretch; ++played)
            player.act();
        std::ofstream(out / ("played-" + std::to_string(stretch))) << rowsOf(path);
    }
    driver.reset();
    std::filesystem::remove(path, ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* out = std::getenv("FUZZ_MAKE_SEED")) {
        makeSeeds(out);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzgame::scratchFolder("fuzz-saved");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = (folder / "prefs.sqlite").string();
    writeStore(path, text);
    freshProcessState();
    {
        auto driver = fuzzgame::startGame(path);
        if (fuzzgame::tapNode(*driver, "Canvas/MainMenu/BtnPlay"))
            driver->step(10);
        Monkey player(*driver, static_cast<std::uint32_t>(std::hash<std::string>{}(text)));
        for (int i = 0; i < 12; ++i)
            player.act();
    }
    return 0;
}
