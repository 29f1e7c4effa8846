// DesktopHostOptions: the host's command-line switches.
#include "app/DesktopHostOptions.hpp"

#include "engine/core/Log.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Accepts a number from 0 to 600 that fills the whole text. On failure the output keeps its value,
// which is what leaves an option unchanged.
bool parseSeconds(std::string_view text, float& out) {
    // strtof rather than from_chars: the browser build's C++ library reads no floats with it.
    const std::string copy(text);
    char* end = nullptr;
    // strtof would skip leading spaces, so these are refused beforehand. For an empty text the end
    // pointer stays null and the test below fails.
    const float value = copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))
                            ? NAN
                            : std::strtof(copy.c_str(), &end);
    // The end must be reached, so "5s" fails; "inf" and "nan" parse but are not finite.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0.f || value > 600.f)
        return false;
    out = value;
    return true;
}

} // namespace

bool DesktopHostOptions::consume(std::string_view argument) {
    // The name includes its '=', so "--video=" does not match "--video-seconds=3" and the order of
    // the tests does not matter.
    auto valueOf = [&](std::string_view name, std::string_view& value) {
        if (!argument.starts_with(name))
            return false;
        value = argument.substr(name.size());
        return true;
    };
    // Returns true because the switch was recognised: the caller must not report it again as
    // unknown. It also lets the lines below end in "|| bad()".
    auto bad = [&] {
        engine::Log::error("Ignoring " + std::string(argument) + "; the switches are:\n" + usage());
        return true;
    };

    std::string_view value;
    if (valueOf("--video=", value)) {
        if (value == "watch")
            video = Video::Watch;
        else if (value == "instant")
            video = Video::Instant;
        else if (value == "fail")
            video = Video::Fail;
        else
            return bad();
        return true;
    }
    if (valueOf("--video-seconds=", value))
        return parseSeconds(value, videoSeconds) || bad();
    if (valueOf("--toast-seconds=", value))
        return parseSeconds(value, toastSeconds) || bad();
    // An empty folder is refused because an empty dataFolder already stands for the default.
    if (valueOf("--data-dir=", value)) {
        if (value.empty())
            return bad();
        dataFolder = std::string(value);
        return true;
    }
    if (valueOf("--ads=", value)) {
        if (value == "placeholders")
            adPlaceholders = true;
        else if (value == "none")
            adPlaceholders = false;
        else
            return bad();
        return true;
    }
    if (argument == "--no-analytics") {
        analytics = false;
        return true;
    }
    // Not one of the host's switches; nothing was changed or logged, and the caller decides what
    // to do with it.
    return false;
}

// One constant string that the caller must not free. The defaults it names are written out by hand
// and have to be kept in step with the header's initial values.
const char* DesktopHostOptions::usage() {
    return "  --video=watch|instant|fail  rewarded videos: a countdown panel (default), reward at once,\n"
           "                              or fail with an error\n"
           "  --video-seconds=N           length of a watched video (default 5)\n"
           "  --toast-seconds=N           how long a toast stays (default 2)\n"
           "  --data-dir=FOLDER           where analytics are recorded (default: the player's data folder)\n"
           "  --no-analytics              record no analytics\n"
           "  --ads=placeholders|none     show stand-ins where the phone app shows ads (default none)\n";
}
