// Http: POST of an HTML form on a worker thread; the main thread polls for completion.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    size_t maxResponseBytes = 64 * 1024; // larger answers fail
    bool verifyTls = true;
};

struct HttpResult {
    bool ok = false;      // transfer finished and status is 2xx
    long status = 0;      // HTTP status, 0 when no answer
    std::string body;     // the answer's body
    std::string error;    // why it failed, for the log
};

class HttpRequest {
public:
    bool done() const;
    const HttpResult& result() const; // valid once done()
    struct State;
    explicit HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

class Http {
public:
    // Percent-encodes a text for a URL query or a form (RFC 3986 unreserved characters kept).
    static std::string encode(const std::string& text);
    // Builds "a=1&b=x%20y" from pairs, each value encoded.
    static std::string form(const std::vector<std::pair<std::string, std::string>>& fields);
    // Starts a POST with an application/x-www-form-urlencoded body.
    static std::shared_ptr<HttpRequest> postForm(const std::string& url, const std::string& body,
                                                 const HttpOptions& options = {});
};

} // namespace engine
