// AnalyticsSink in the browser: the JSON lines go to the data folder, which the page keeps in the
// browser's storage; the page's game.exportAnalytics() downloads them. There is no database.
#include "app/AnalyticsSink.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"

#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
EM_JS(void, web_data_changed, (), { Module.gameData.changed(); });
} // namespace

AnalyticsSink::AnalyticsSink(std::string folder)
    : folder_(std::move(folder)), jsonLinesPath_((fs::path(folder_) / kJsonLinesName).string()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        engine::Log::error("Analytics: cannot create " + folder_ + ": " + ec.message());
}

AnalyticsSink::~AnalyticsSink() = default;

void AnalyticsSink::append(Record record) {
    record.time = engine::Clock::now().text();
    std::ofstream out(jsonLinesPath_, std::ios::app | std::ios::binary);
    out << line(record);
    if (!out)
        engine::Log::error("Analytics: write to " + jsonLinesPath_ + " failed");
    web_data_changed();
}
