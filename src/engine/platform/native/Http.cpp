// Http: libcurl easy transfers on a few worker threads fed from one queue. libcurl (and the TLS
// library under it) is loaded with dlopen when the first request starts, so a game that uploads
// nothing never maps it; only its declarations are taken from the header here.
#include "engine/platform/Http.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

struct HttpRequest::State {
    std::string url;
    std::string body;
    HttpOptions options;
    std::string scheme; // "http" or "https", lower case
    HttpResult result;  // written by the worker, read by the main thread once done is set
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    bool tooLarge = false; // worker only
};

namespace {

using State = HttpRequest::State;

// The few libcurl functions the transfers use, looked up once in the loaded library.
struct Curl {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* curl) = nullptr;
    CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* curl) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
};

std::string& libraryName() {
    static std::string name = "libcurl.so.4";
    return name;
}

// Loads libcurl on the first call; null, with the reason logged once, when it or one of its
// functions is missing. The library stays loaded for the process's life.
const Curl* loadCurl(std::string* why) {
    static std::string failure;
    static const Curl* loaded = []() -> const Curl* {
        void* handle = dlopen(libraryName().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = dlerror();
            failure = "cannot load " + libraryName() + (text ? std::string(" (") + text + ")" : "");
            Log::warning("Http: " + failure + "; uploads fail until the game is started with it installed");
            return nullptr;
        }
        auto* c = new Curl; // kept with the library, for the process's life
        bool complete = true;
        auto find = [&](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
            if (!function && complete) {
                complete = false;
                failure = libraryName() + " has no " + symbol;
            }
        };
        find(c->globalInit, "curl_global_init");
        find(c->easyInit, "curl_easy_init");
        find(c->easySetopt, "curl_easy_setopt");
        find(c->easyPerform, "curl_easy_perform");
        find(c->easyGetinfo, "curl_easy_getinfo");
        find(c->easyCleanup, "curl_easy_cleanup");
        find(c->easyStrerror, "curl_easy_strerror");
        find(c->slistAppend, "curl_slist_append");
        find(c->slistFreeAll, "curl_slist_free_all");
        if (!complete) {
            Log::warning("Http: " + failure + "; uploads fail");
            delete c;
            dlclose(handle);
            return nullptr;
        }
        // Once and before any transfer, on this (the first requesting) thread.
        c->globalInit(CURL_GLOBAL_DEFAULT);
        Log::info("Http: loaded " + libraryName() + " for the first request");
        return c;
    }();
    if (!loaded && why)
        *why = failure;
    return loaded;
}

// The worker threads of the process: a few, made on the first request once libcurl is loaded
// (so that its global set-up happens once and before any transfer), fed in order from one queue.
// A request released while it waits is finished as cancelled without a transfer. The pool is
// never torn down: at exit, transfers still queued or running are abandoned with the process
// instead of being waited for, so a hung server cannot hold the program open.
class Workers {
public:
    static constexpr int kThreads = 3;

    Workers() {
        for (int i = 0; i < kThreads; ++i)
            std::thread([this] { run(); }).detach();
    }

    void start(std::shared_ptr<State> state) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(state));
        }
        wake_.notify_one();
    }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<State>> queue_;
};

Workers& workers() {
    static Workers* w = new Workers; // left to the process's end, see above
    return *w;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    size_t bytes = size * count;
    if (s->result.body.size() + bytes > s->options.maxResponseBytes) {
        s->tooLarge = true;
        return 0; // makes libcurl abort the transfer
    }
    s->result.body.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<State*>(user)->cancelled.load() ? 1 : 0;
}

HttpFailure failureOf(CURLcode rc) {
    switch (rc) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpFailure::BadUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpFailure::Tls;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpFailure::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpFailure::Cancelled;
    default:
        return HttpFailure::Transfer;
    }
}

std::string lower(std::string text);

// Hops followed at most for one request.
constexpr int kMaxRedirects = 5;

// "scheme://host:port" of an absolute http(s) address, lower case, with the scheme's default
// port filled in (so "http://a" and "http://a:80" are one origin); empty for anything else. The
// host is what follows any "user@" part, as a client would connect to it.
std::string originOf(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos)
        return {};
    std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return {};
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority =
        lower(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t bracket = authority.rfind(']');
    const size_t port = authority.rfind(':');
    if (port == std::string::npos || (bracket != std::string::npos && port < bracket))
        authority += scheme == "https" ? ":443" : ":80";
    if (authority.empty() || authority.front() == ':')
        return {};
    return scheme + "://" + authority;
}

void perform(const Curl& api, State& s) {
    HttpResult& r = s.result;
    CURL* curl = api.easyInit();
    if (!curl) {
        r.failure = HttpFailure::Transfer;
        r.error = "cannot start a transfer";
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = api.slistAppend(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip for a larger form: the server reads the body anyway.
    headers = api.slistAppend(headers, "Expect:");

    api.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    api.easySetopt(curl, CURLOPT_URL, s.url.c_str());
    api.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easySetopt(curl, CURLOPT_POST, 1L);
    api.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
    api.easySetopt(curl, CURLOPT_COPYPOSTFIELDS, s.body.c_str());
    api.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    api.easySetopt(curl, CURLOPT_NOSIGNAL, 1L); // worker threads must not get SIGALRM
    api.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, s.options.connectTimeoutMs));
    api.easySetopt(curl, CURLOPT_TIMEOUT_MS, std::max(1L, s.options.totalTimeoutMs));
    // Redirects are followed here, not by libcurl, so that each one is checked first.
    api.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, s.options.verifyTls ? 1L : 0L);
    api.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, s.options.verifyTls ? 2L : 0L);
    if (!s.options.caFile.empty())
        api.easySetopt(curl, CURLOPT_CAINFO, s.options.caFile.c_str());
    // An answer that announces its size is refused before it arrives; the write callback
    // catches the ones that do not.
    api.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.options.maxResponseBytes));
    api.easySetopt(curl, CURLOPT_WRITEFUNCTION, onData);
    api.easySetopt(curl, CURLOPT_WRITEDATA, &s);
    api.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.easySetopt(curl, CURLOPT_XFERINFODATA, &s);

    // A redirect is followed only within the origin it started at (the same scheme, host and
    // port): the form is the game's events, and no answer may send them, or the post again, to
    // another machine. 307 and 308 post the form again; the older codes fetch the new address
    // as clients have always done.
    const std::string origin = originOf(s.url);
    std::string refused;
    CURLcode rc = CURLE_OK;
    for (int hop = 0;; ++hop) {
        rc = api.easyPerform(curl);
        api.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        const char* next = nullptr;
        if (rc != CURLE_OK || r.status < 300 || r.status > 399 ||
            api.easyGetinfo(curl, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        if (originOf(next).empty() || originOf(next) != origin) {
            refused = std::string("redirected away from ") + origin + " to " + next;
            break;
        }
        if (hop == kMaxRedirects) {
            rc = CURLE_TOO_MANY_REDIRECTS;
            break;
        }
        const std::string to = next; // libcurl's text lives only until the next transfer
        api.easySetopt(curl, CURLOPT_URL, to.c_str());
        if (r.status != 307 && r.status != 308)
            api.easySetopt(curl, CURLOPT_HTTPGET, 1L);
        r.body.clear();
    }
    api.easyCleanup(curl);
    api.slistFreeAll(headers);

    if (!refused.empty()) {
        r.failure = HttpFailure::BadUrl;
        r.error = refused;
        r.body.clear();
    } else if (s.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.failure = HttpFailure::TooLarge;
        r.error = "answer larger than " + std::to_string(s.options.maxResponseBytes) + " bytes";
        r.body.clear();
    } else if (rc != CURLE_OK) {
        r.failure = s.cancelled ? HttpFailure::Cancelled : failureOf(rc);
        r.error = errorText[0] && rc != CURLE_TOO_MANY_REDIRECTS ? errorText : api.easyStrerror(rc);
    } else if (r.status < 200 || r.status > 299) {
        r.failure = HttpFailure::Status;
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.ok = true;
    }
}

void Workers::run() {
    for (;;) {
        std::shared_ptr<State> state;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            state = std::move(queue_.front());
            queue_.pop_front();
        }
        if (state->cancelled) {
            state->result.failure = HttpFailure::Cancelled;
            state->result.error = "released before it started";
        } else {
            perform(*loadCurl(nullptr), *state);
        }
        state->done.store(true, std::memory_order_release);
        Engine::wake(); // the routine waiting on it resumes in the next frame
    }
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void Http::setLibrary(const std::string& name) {
    libraryName() = name;
}

bool HttpRequest::done() const {
    return state_->done.load(std::memory_order_acquire);
}

const HttpResult& HttpRequest::result() const {
    static const HttpResult pending{false, 0, {}, "not finished", HttpFailure::None};
    return done() ? state_->result : pending;
}

HttpRequest::~HttpRequest() {
    state_->cancelled = true;
}

detail::WaitAwaiter HttpRequest::untilDone() const {
    std::shared_ptr<const State> state = state_;
    return until([state] { return state->done.load(std::memory_order_acquire); });
}

std::shared_ptr<HttpRequest> Http::postForm(const std::string& url, const std::string& body,
                                            const HttpOptions& options) {
    auto state = std::make_shared<State>();
    state->url = url;
    state->body = body;
    state->options = options;
    std::string start = lower(url.substr(0, 8));
    if (start.starts_with("https://")) {
        state->scheme = "https";
    } else if (start.starts_with("http://")) {
        state->scheme = "http";
    } else {
        // Finished at once: nothing but web addresses goes to libcurl (no file://, no ftp://).
        state->result.failure = HttpFailure::BadUrl;
        state->result.error = "not an http or https address: " + url;
        state->done = true;
        return std::make_shared<HttpRequest>(state);
    }
    if (!options.verifyTls && state->scheme == "https")
        Log::warning("Http: certificate checks are off for " + url);
    std::string why;
    if (!loadCurl(&why)) {
        // Finished at once, as a transfer that could not start.
        state->result.failure = HttpFailure::Transfer;
        state->result.error = why;
        state->done = true;
        return std::make_shared<HttpRequest>(state);
    }
    workers().start(state);
    return std::make_shared<HttpRequest>(state);
}

} // namespace engine
