// UploadEndpoint: where the event upload is sent. The host name lives here and nowhere else;
// tests point the endpoint at a server of their own on the loopback address.
#pragma once

#include "engine/platform/Http.hpp"

#include <string>
#include <string_view>

class UploadEndpoint {
public:
    // The studio's upload server; the request code never names a host itself.
    static constexpr const char* kUploadHost = "events.tilestudio.invalid";
    static constexpr const char* kUploadPath = "/openid/transform/uploadPlayerEventIos";

    // Scheme, host and optional port, without a trailing slash: "https://" + kUploadHost unless
    // setBase() chose another.
    static std::string base();

    // Points the upload elsewhere. Accepted: "https://host[:port]" for any host, and plain
    // "http://" only for the loopback address (127.0.0.1, localhost, [::1]) so that a test server
    // needs no certificate while real traffic always goes over verified TLS. Anything else (a
    // path, a query, user info, another scheme) is refused with a log line and changes nothing.
    static bool setBase(std::string_view base);
    // Back to the built-in host and time-outs.
    static void reset();

    // Both requests of an upload use these: TLS verified, the answer's size capped, and the
    // time-outs below (tests shorten them; nothing can switch verification off).
    static engine::HttpOptions requestOptions();
    static void setTimeouts(long connectMs, long totalMs);

    // base() + kUploadPath + "?" + query.
    static std::string url(std::string_view query);
};
