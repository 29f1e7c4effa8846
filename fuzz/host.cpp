// fuzz_host: the host's inbound messages into a running game. An input is a script of lines: a
// message "object<TAB>method<TAB>text" (a line without a tab is a method of the bridge with no
// text), "step N" for N frames, or "tap X Y" for a tap at fractions of the screen, so that
// messages arrive on whatever screen the taps reached. The game runs on from one input to the
// next, as a host's messages arrive over a session, and is torn down at exit as a program's is:
// what a message leaves behind must not break the world's end either.
#include "GameHarness.hpp"

#include "engine/core/Engine.hpp"
#include "engine/platform/Host.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct RunningGame {
    std::filesystem::path folder = fuzzgame::scratchFolder("fuzz-host");
    std::unique_ptr<engine::TestDriver> driver = fuzzgame::startGame((folder / "prefs.sqlite").string());

    ~RunningGame() {
        driver.reset(); // the world, then the host, the sound and the store
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Made by the first input, destroyed when the process exits (after every function's statics
// that the game made while running).
std::unique_ptr<RunningGame> game;

void run(engine::TestDriver& driver, const std::string& line) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
        int frames = 0;
        float x = 0, y = 0;
        if (std::sscanf(line.c_str(), "step %d", &frames) == 1) {
            driver.step(1 + std::abs(frames % 120));
            return;
        }
        if (std::sscanf(line.c_str(), "tap %f %f", &x, &y) == 2) {
            if (x >= 0 && x <= 1 && y >= 0 && y <= 1)
                driver.tap({x * 750.f, y * 1334.f});
            return;
        }
        engine::HostInbox::post({engine::HostInbox::kBridgeObject, line, {}});
    } else {
        const size_t second = line.find('\t', tab + 1);
        engine::HostInbox::post({line.substr(0, tab), line.substr(tab + 1, second - tab - 1),
                                 second == std::string::npos ? std::string() : line.substr(second + 1)});
    }
    driver.step();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (!game)
        game = std::make_unique<RunningGame>();
    engine::TestDriver& driver = *game->driver;
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 64 && std::getline(script, line); ++n)
        run(driver, line);
    driver.step(2);
    // The game is still there to take the next input.
    fuzzgame::check(driver.engine().world().findRoot(engine::HostInbox::kBridgeObject) != nullptr);
    return 0;
}
