// LocalHttpServer: a small HTTP/1.1 server on 127.0.0.1 for tests, scripted per path.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a test's server received: one entry per request, in arrival order.
struct RecordedRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // before the '?'
    std::string query;  // after the '?', still encoded; empty without one
    std::vector<std::pair<std::string, std::string>> headers; // in order, names as sent
    std::string body;

    // The first header of that name (any letter case); empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The query and the body split at '&' and '=' and percent-decoded ('+' is a space in a form).
    std::vector<std::pair<std::string, std::string>> queryParams() const;
    std::vector<std::pair<std::string, std::string>> formParams() const;
};

// How the server answers one request.
struct Reply {
    enum class Mode {
        Answer,     // status, headers and body (after `delay`)
        Hang,       // read the request, then say nothing until the server stops
        CloseEarly, // read the request, then close the connection without a word
        Truncated,  // announce the whole body, send only its first half, then close
    };
    Mode mode = Mode::Answer;
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers; // extra headers
    std::chrono::milliseconds delay{0};                       // before the answer starts
    // Send the body in pieces of this many bytes with `pieceDelay` between them (0: at once).
    size_t pieceBytes = 0;
    std::chrono::milliseconds pieceDelay{0};
    // Leave out Content-Length and end the body by closing the connection.
    bool withoutLength = false;

    static Reply ok(std::string body, std::string contentType = "text/plain");
    static Reply json(std::string body) { return ok(std::move(body), "application/json"); }
    static Reply withStatus(int code, std::string body = {});
    static Reply hang();
    static Reply closeEarly();
    static Reply truncated(std::string body);
    static Reply slow(std::chrono::milliseconds delay, std::string body);
    static Reply redirect(int code, std::string location);
};

class LocalHttpServer {
public:
    // Listens on a free port of `host` (a loopback address: 127.0.0.1 unless told) at once;
    // answers 404 for paths without a script.
    explicit LocalHttpServer(std::string host = "127.0.0.1");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "http://<address>:<port>" followed by `pathAndQuery` (which should start with '/').
    std::string url(const std::string& pathAndQuery = "/") const;

    // Every request to `path` (without the query) gets this reply.
    void on(const std::string& path, Reply reply);
    // The next request to `path` gets this reply, ahead of the one set with on(); queued replies
    // are used up in order.
    void queue(const std::string& path, Reply reply);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits until `count` requests have been recorded; false if the wait ran out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Hanging answers whose client gave up (closed the connection) before the server stopped.
    size_t abandonedCount() const;
    bool waitForAbandoned(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Stops listening, wakes hanging answers, closes every connection and joins the threads.
    void stop();

    static std::string percentDecode(const std::string& text, bool plusIsSpace);

private:
    void acceptLoop();
    void serve(int socket);
    // The answer to a request just recorded; called under mutex_ together with the recording, so
    // that requests take queued answers in the order they were recorded.
    Reply replyForLocked(const std::string& path);
    bool sleepUnlessStopped(std::chrono::milliseconds duration);

    std::string address_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Reply> scripts_;
    std::map<std::string, std::deque<Reply>> queued_;
    std::vector<RecordedRequest> requests_;
    size_t abandoned_ = 0;
    std::vector<int> connections_;
    std::vector<std::thread> connectionThreads_;
};
