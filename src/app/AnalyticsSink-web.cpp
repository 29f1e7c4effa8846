// AnalyticsSink in the browser: the JSON lines go to the data folder, which the page keeps in the
// browser's storage; the page's game.exportAnalytics() downloads them. There is no database.
#include "app/AnalyticsSink.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// Calls into the page's JavaScript, which must have set Module.gameData before the first event, as
// nothing here checks for it.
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

void AnalyticsSink::postMessage(const std::string& eventName, const std::string& payload) {
    Record record;
    record.method = "postMessage";
    record.eventName = eventName;
    record.payload = payload;
    // With exceptions off, malformed text parses to a discarded value, which is not an object;
    // location and type then stay empty and the payload is still recorded as sent.
    nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_object()) {
        // get<std::string>() throws on other JSON types, so the type is tested first; a payload
        // such as {"page_location": 5} leaves the location empty.
        if (auto it = parsed.find("page_location"); it != parsed.end() && it->is_string())
            record.location = it->get<std::string>();
        if (auto it = parsed.find("type"); it != parsed.end() && it->is_string())
            record.type = it->get<std::string>();
    }
    append(std::move(record));
}

void AnalyticsSink::tjEvent(const std::string& event, int value) {
    Record record;
    record.method = "TJ_Event";
    // The event text travels in location; line() writes it out under "event".
    record.location = event;
    record.hasValue = true;
    record.value = value;
    append(std::move(record));
}

void AnalyticsSink::append(Record record) {
    record.time = engine::Clock::now().text();
    std::ofstream out(jsonLinesPath_, std::ios::app | std::ios::binary);
    out << line(record);
    if (!out)
        engine::Log::error("Analytics: write to " + jsonLinesPath_ + " failed");
    web_data_changed();
}

// One line of the JSON-lines file, its newline included.
std::string AnalyticsSink::line(const Record& record) {
    // The ordered variant keeps keys as inserted, so each line starts with its time and method
    // instead of being sorted by key.
    nlohmann::ordered_json line;
    line["time"] = record.time;
    line["method"] = record.method;
    if (record.method == "postMessage") {
        line["eventName"] = record.eventName;
        line["payload"] = record.payload;
        line["location"] = record.location;
        line["type"] = record.type;
    } else {
        line["event"] = record.location;
        line["value"] = record.value;
    }
    // Indent -1 keeps the record on one line, with line breaks inside strings escaped; replace
    // puts U+FFFD for invalid UTF-8, where the default handler would throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}
