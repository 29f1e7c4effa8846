// RecordedEvents: the analytics events a recording host received, decoded for tests.
#pragma once

#include "engine/platform/Host.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// One analytics event as the host received it: the event name and the payload's location and type.
struct RecordedEvent {
    std::string name, location, type;
    bool operator==(const RecordedEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RecordedEvent& e) {
    return os << "{" << e.name << ", " << e.location << ", " << e.type << "}";
}

// Every "postMessage" call in order; calls whose arguments are not a name and a JSON object are
// passed over.
std::vector<RecordedEvent> recordedEvents(const engine::RecordingHost& host);

} // namespace testsupport
