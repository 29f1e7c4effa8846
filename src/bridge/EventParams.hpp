// EventParams: the payload of one analytics message, a location and a type code.
#pragma once

#include <string>

class EventParams {
public:
    EventParams(std::string _page, std::string _type);

    // The compact JSON object {"page_location":...,"type":...}, members in that order. Any text
    // is escaped by the JSON writer; bytes that are not UTF-8 become U+FFFD rather than failing.
    std::string toJson() const;

    std::string page_location;
    std::string type;
};
