// EventParams: written through the JSON writer so that quotes, backslashes and control
// characters in a location always give valid JSON.
#include "bridge/EventParams.hpp"

#include <nlohmann/json.hpp>

#include <utility>

EventParams::EventParams(std::string _page, std::string _type)
    : page_location(std::move(_page)), type(std::move(_type)) {}

std::string EventParams::toJson() const {
    // ordered_json keeps the members in insertion order: page_location first.
    nlohmann::ordered_json object;
    object["page_location"] = page_location;
    object["type"] = type;
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
