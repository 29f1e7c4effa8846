// RecordedEvents: decoding of the analytics calls a recording host kept.
#include "support/RecordedEvents.hpp"

#include <nlohmann/json.hpp>

#include <variant>

namespace testsupport {

// Walks the recorded postMessage calls in order and turns each event name with its JSON text into
// one event, skipping calls that do not fit.
std::vector<RecordedEvent> recordedEvents(const engine::RecordingHost& host) {
    std::vector<RecordedEvent> out;
    for (auto& call : host.callsOf("postMessage")) {
        if (call.args.size() < 2)
            continue;
        auto* name = std::get_if<std::string>(&call.args[0]);
        auto* payload = std::get_if<std::string>(&call.args[1]);
        if (!name || !payload)
            continue;
        // Exceptions are off, so malformed text gives a discarded value, which is_object()
        // rejects.
        auto j = nlohmann::json::parse(*payload, nullptr, false);
        if (j.is_object())
            out.push_back({*name, j.value("page_location", ""), j.value("type", "")});
    }
    return out;
}

} // namespace testsupport
