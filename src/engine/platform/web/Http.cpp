// Http in the browser: the page's fetch() posts the form; its answer is handed back to the program
// by platform.js and read on the main thread, where everything in a page runs anyway.
#include "engine/platform/Http.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace engine {

struct HttpRequest::State {
    int id = 0;
    std::string url;
    HttpResult result;
    bool done = false;
};

namespace {

using State = HttpRequest::State;

// Requests in flight by the number platform.js knows them by.
std::map<int, std::weak_ptr<State>>& inFlight() {
    static std::map<int, std::weak_ptr<State>> requests;
    return requests;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

EM_JS(void, web_http_post,
      (int id, const char* url, const char* body, int connectMs, int totalMs, int maxBytes),
      { Module.gameHttp.post(id, UTF8ToString(url), UTF8ToString(body), connectMs, totalMs, maxBytes); });
EM_JS(void, web_http_cancel, (int id), { Module.gameHttp.cancel(id); });

// Called by platform.js when a request ends; `failure` is an HttpFailure.
extern "C" EMSCRIPTEN_KEEPALIVE void web_http_finished(int id, int status, int failure, const char* body,
                                                       int bodyBytes, const char* error) {
    auto it = inFlight().find(id);
    if (it == inFlight().end())
        return;
    std::shared_ptr<State> state = it->second.lock();
    inFlight().erase(it);
    if (!state)
        return;
    HttpResult& r = state->result;
    r.status = status;
    r.failure = static_cast<HttpFailure>(failure);
    if (body && bodyBytes > 0)
        r.body.assign(body, static_cast<size_t>(bodyBytes));
    r.error = error ? error : "";
    r.ok = r.failure == HttpFailure::None;
    state->done = true;
    Engine::wake(); // a sleeping page's next frame takes the answer in
}

bool HttpRequest::done() const {
    return state_->done;
}

const HttpResult& HttpRequest::result() const {
    static const HttpResult pending{false, 0, {}, "not finished", HttpFailure::None};
    return done() ? state_->result : pending;
}

HttpRequest::~HttpRequest() {
    if (!state_->done && inFlight().erase(state_->id))
        web_http_cancel(state_->id);
}

detail::WaitAwaiter HttpRequest::untilDone() const {
    std::shared_ptr<const State> state = state_;
    return until([state] { return state->done; });
}

std::shared_ptr<HttpRequest> Http::postForm(const std::string& url, const std::string& body,
                                            const HttpOptions& options) {
    static int nextId = 1;
    auto state = std::make_shared<State>();
    state->url = url;
    const std::string start = lower(url.substr(0, 8));
    if (!start.starts_with("https://") && !start.starts_with("http://")) {
        state->result.failure = HttpFailure::BadUrl;
        state->result.error = "not an http or https address: " + url;
        state->done = true;
        return std::make_shared<HttpRequest>(state);
    }
    // The browser checks certificates itself and offers no way around it.
    if (!options.verifyTls || !options.caFile.empty())
        Log::warning("Http: the browser decides which certificates to trust for " + url);
    state->id = nextId++;
    inFlight()[state->id] = state;
    web_http_post(state->id, url.c_str(), body.c_str(), static_cast<int>(options.connectTimeoutMs),
                  static_cast<int>(options.totalTimeoutMs),
                  static_cast<int>(std::min<size_t>(options.maxResponseBytes, 1u << 30)));
    return std::make_shared<HttpRequest>(state);
}

} // namespace engine
