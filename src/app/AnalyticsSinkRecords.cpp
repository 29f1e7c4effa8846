// AnalyticsSink: the records of the host's two analytics calls and their JSON line, the same for
// the desktop and the browser builds.
#include "app/AnalyticsSink.hpp"

#include "engine/core/Log.hpp"

#include <nlohmann/json.hpp>

// Turns the two host calls into records and passes them to append, which stamps the time itself. A
// payload that is no JSON object is still recorded, with empty location and type, and so is one
// whose fields are not strings. A counter call keeps its event text in the location field, where
// both line and the database summary look for it.
void AnalyticsSink::postMessage(const std::string& eventName, const std::string& payload) {
    Record record;
    record.method = "postMessage";
    record.eventName = eventName;
    record.payload = payload;
    // With exceptions off, malformed text gives a discarded value, which is not an object.
    nlohmann::json parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_object()) {
        if (auto it = parsed.find("page_location"); it != parsed.end() && it->is_string())
            record.location = it->get<std::string>();
        if (auto it = parsed.find("type"); it != parsed.end() && it->is_string())
            record.type = it->get<std::string>();
    } else {
        engine::Log::warning("Analytics: postMessage payload is not a JSON object: " + payload);
    }
    append(std::move(record));
}

void AnalyticsSink::tjEvent(const std::string& event, int value) {
    Record record;
    record.method = "TJ_Event";
    record.location = event;
    record.hasValue = true;
    record.value = value;
    append(std::move(record));
}

// One line of the JSON-lines file, its newline included.
std::string AnalyticsSink::line(const Record& record) {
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
    // Invalid UTF-8 is replaced, since dump would otherwise throw; newlines inside texts come out
    // escaped.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}
