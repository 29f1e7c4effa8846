// fuzz_analytics: the analytics database read back by the summary tool (the events command). An
// input is the whole database file; the summary must be read or refused with a reason, and what
// it counts must add up. With FUZZ_MAKE_SEED=<file> set, the target writes a real database
// through the desktop host's own sink (events as the game sends them) to <file> and exits, so the
// seeds are files the game made.
#include "app/AnalyticsSink.hpp"
#include "app/AnalyticsSummary.hpp"
#include "bridge/EventParams.hpp"
#include "engine/core/Log.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

fs::path scratch() {
    static const fs::path folder = [] {
        fs::path f =
            fs::temp_directory_path() / ("fuzz-analytics-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void makeSeed(const char* out) {
    const fs::path folder = scratch() / "seed";
    fs::remove_all(folder);
    {
        AnalyticsSink sink(folder.string());
        sink.postMessage("button", EventParams("home_click_PLAY", "0").toJson());
        sink.postMessage("normal", EventParams("Easy_startgame_lvl_1", "0").toJson());
        sink.postMessage("normal", EventParams("Easy_gamewin_lvl_1", "0").toJson());
        sink.postMessage("video", EventParams("Easy_gameWin_getduobei_15_start", "1").toJson());
        sink.postMessage("button", "not a JSON object");
        sink.tjEvent("Easy-gamewin", 1);
        sink.tjEvent("coins", 30);
    }
    fs::copy_file(folder / AnalyticsSink::kDatabaseName, out, fs::copy_options::overwrite_existing);
    fs::remove_all(folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setPrinting(false);
    if (const char* out = std::getenv("FUZZ_MAKE_SEED")) {
        makeSeed(out);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const fs::path path = scratch() / "analytics.db";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const auto summary = AnalyticsSummary::read(path.string(), &error);
    if (!summary) {
        check(!error.empty());
        return 0;
    }
    long counted = 0;
    for (const auto& m : summary->messages) {
        check(m.count > 0);
        counted += m.count;
    }
    for (const auto& c : summary->counters) {
        check(c.calls > 0);
        counted += c.calls;
    }
    check(summary->records >= counted);
    check(!summary->format().empty());
    return 0;
}
