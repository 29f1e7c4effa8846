// Http: POST of an HTML form on a small pool of worker threads; the main thread polls for completion.
#pragma once

#include "engine/core/Routine.hpp"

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
    // Certificates to trust instead of the system's (a PEM file); empty: the system's store.
    std::string caFile;
};

// Why a request failed, for callers that act on the kind of failure rather than on its text.
enum class HttpFailure {
    None,
    BadUrl,    // not an http(s) address, or redirected to another scheme, host or port
    Connect,   // no connection (refused, unknown host)
    Tls,       // the certificate or the handshake failed
    Timeout,   // the connect or the total time-out passed
    TooLarge,  // the answer went beyond maxResponseBytes
    Transfer,  // the connection broke or the answer was malformed
    Status,    // an answer came, but not a 2xx one
    Cancelled, // the request was released before it finished
};

struct HttpResult {
    bool ok = false;   // transfer finished and status is 2xx
    long status = 0;   // HTTP status, 0 when no answer
    std::string body;  // the answer's body (on a failure, what had arrived; empty when too large)
    std::string error; // why it failed, for the log; empty when ok
    HttpFailure failure = HttpFailure::None;
};

// One request in flight. Releasing the last handle to it cancels the transfer.
class HttpRequest {
public:
    bool done() const;
    const HttpResult& result() const; // valid once done(); an empty result before
    // A routine's wait for this request: co_await request->untilDone(). The wait does not keep
    // the request alive; the routine's own handle does.
    detail::WaitAwaiter untilDone() const;
    struct State;
    explicit HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

private:
    std::shared_ptr<State> state_;
};

class Http {
public:
    // Percent-encodes a text for a URL query or a form: letters, digits, '-', '.' and '_' kept,
    // everything else (also '~') as %XX of its UTF-8 bytes, a space as %20.
    static std::string encode(const std::string& text);
    // Builds "a=1&b=x%20y" from pairs, each name and value encoded.
    static std::string form(const std::vector<std::pair<std::string, std::string>>& fields);
    // Starts a POST with an application/x-www-form-urlencoded body. Only http and https
    // addresses are taken; redirects are followed only within the same
    // origin (scheme, host and port), at most five.
    //   auto req = Http::postForm(url, Http::form({{"ip", "ddd"}}));
    //   co_await req->untilDone();
    // (GCC 12 destroys a lambda that captures by value twice when the lambda is written inside
    // the co_await expression: name it first, or use untilDone().)
    static std::shared_ptr<HttpRequest> postForm(const std::string& url, const std::string& body,
                                                 const HttpOptions& options = {});
    // The libcurl that the first request loads (default "libcurl.so.4"); only a call before that
    // request has an effect. For tests of a machine without it.
    static void setLibrary(const std::string& name);
};

} // namespace engine
