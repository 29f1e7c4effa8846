// UploadEndpoint: the one setting of the event upload's destination and its validation.
#include "bridge/UploadEndpoint.hpp"

#include "engine/core/Log.hpp"

#include <cctype>
#include <mutex>
#include <optional>

namespace {

// Holds the upload's base address and time-outs as process-wide state, with one mutex guarding
// both the override and the options. setBase checks the whole text before it takes the lock and
// stores anything, so a refused address leaves the previous one in force. Readers get copies,
// which later changes don't affect. The mutex isn't recursive, so code holding it must not call
// another function that locks it.
std::mutex gMutex;
std::optional<std::string> gOverride;
engine::HttpOptions gOptions;

bool validPort(std::string_view port) {
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Letters, digits, dots and hyphens: a DNS name or a dotted IPv4 address.
bool validHostName(std::string_view host) {
    // 253 is the longest a DNS name can be in text form.
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    return host.front() != '.' && host.front() != '-';
}

bool isLoopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

std::string UploadEndpoint::base() {
    std::lock_guard lock(gMutex);
    return gOverride ? *gOverride : std::string("https://") + kUploadHost;
}

bool UploadEndpoint::setBase(std::string_view base) {
    auto refuse = [&](const char* why) {
        engine::Log::error(std::string("Upload endpoint refused (") + why + "): " + std::string(base));
        return false;
    };
    bool https = base.starts_with("https://");
    bool http = base.starts_with("http://");
    if (!https && !http)
        return refuse("scheme must be https");
    std::string_view authority = base.substr(https ? 8 : 7);
    // Must run before the host is split off, since these characters would introduce a path, query,
    // fragment or user info. Even a single trailing slash is refused, because url() appends a path
    // that begins with one.
    if (authority.find_first_of("/?#@ \\") != std::string_view::npos)
        return refuse("only scheme, host and port");

    std::string_view host = authority, port;
    // An IPv6 address contains colons itself, so its port is looked for only after the closing
    // bracket: "[::1]:8080" splits into "[::1]" and "8080".
    if (authority.starts_with("[")) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return refuse("bad address");
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return refuse("bad address");
            port = rest.substr(1);
            if (!validPort(port))
                return refuse("bad port");
        }
        if (host != "[::1]")
            return refuse("only the loopback IPv6 address");
    } else {
        size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (!validPort(port))
                return refuse("bad port");
        }
        if (!validHostName(host))
            return refuse("bad host");
    }
    if (http && !isLoopback(host))
        return refuse("plain http only to the loopback address");

    std::lock_guard lock(gMutex);
    gOverride = std::string(base);
    return true;
}

void UploadEndpoint::reset() {
    std::lock_guard lock(gMutex);
    gOverride.reset();
    gOptions = engine::HttpOptions{};
}

engine::HttpOptions UploadEndpoint::requestOptions() {
    std::lock_guard lock(gMutex);
    engine::HttpOptions options = gOptions;
    // Set on the copy at every call, so whatever gOptions holds can't turn verification off.
    options.verifyTls = true;
    return options;
}

void UploadEndpoint::setTimeouts(long connectMs, long totalMs) {
    std::lock_guard lock(gMutex);
    // Zero or a negative value restores that time-out's default, independently of the other: (200,
    // 0) shortens the connect time-out and resets the total.
    gOptions.connectTimeoutMs = connectMs > 0 ? connectMs : engine::HttpOptions{}.connectTimeoutMs;
    gOptions.totalTimeoutMs = totalMs > 0 ? totalMs : engine::HttpOptions{}.totalTimeoutMs;
}

std::string UploadEndpoint::url(std::string_view query) {
    // base() takes and releases the lock itself, so none is held here. The query is appended as
    // given; the caller must have escaped it.
    return base() + kUploadPath + "?" + std::string(query);
}
