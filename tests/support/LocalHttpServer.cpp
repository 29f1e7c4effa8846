// LocalHttpServer: a listening socket, one thread per connection, one request per connection.
#include "LocalHttpServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace {

// Accepts loopback connections on one thread and hands each to its own thread, which reads a
// request, records it, picks a reply by path and then answers, stalls or hangs up. mutex_ guards
// the scripts, queues, records, abandoned count, open sockets and connection threads. changed_
// wakes callers waiting for requests or abandoned clients, and replies that are sleeping. stop()
// raises stopping_ first, then shuts the sockets down, joins the accept thread and finally joins
// the connection threads, so none of them outlives the object.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text made only of blanks gives an empty string. A carriage return is stripped at the end but not
// at the start.
std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// Keeps order and duplicates. "a=1&b&a=2" gives (a,1), (b,empty), (a,2); only the first '='
// splits, so "k=x=y" has the value "x=y". Splitting comes before decoding, so an encoded '&' or
// '=' stays inside its piece.
std::vector<std::pair<std::string, std::string>> splitPairs(const std::string& text, bool plusIsSpace) {
    std::vector<std::pair<std::string, std::string>> out;
    if (text.empty())
        return out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        size_t eq = piece.find('=');
        if (eq == std::string::npos)
            out.emplace_back(LocalHttpServer::percentDecode(piece, plusIsSpace), std::string());
        else
            out.emplace_back(LocalHttpServer::percentDecode(piece.substr(0, eq), plusIsSpace),
                             LocalHttpServer::percentDecode(piece.substr(eq + 1), plusIsSpace));
        // After the last piece this becomes size + 1, which ends the loop. A trailing '&' leaves
        // start equal to size and so yields one more, empty pair.
        start = end + 1;
    }
    return out;
}

const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // A code not listed still gets a well-formed status line, for example "418 Status".
    default:
        return "Status";
    }
}

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has gone
// away into a false result; otherwise SIGPIPE could end the whole test process.
bool sendAll(int socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads from the socket into `buffer` until it holds at least `size` bytes; false on close.
bool readAtLeast(int socket, std::string& buffer, size_t size) {
    char chunk[4096];
    while (buffer.size() < size) {
        ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

// May read past the marker, and the surplus stays in the buffer for the caller. The limit is
// tested before each read, so the buffer can grow to at most limit + 4096 bytes without the
// marker.
bool readUntil(int socket, std::string& buffer, const std::string& marker, size_t limit) {
    char chunk[4096];
    while (buffer.find(marker) == std::string::npos) {
        if (buffer.size() > limit)
            return false;
        ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

// --- RecordedRequest ---

std::string RecordedRequest::header(const std::string& name) const {
    std::string wanted = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == wanted)
            return v;
    return {};
}

// Tells a header sent with an empty value from one that is absent, which header() cannot do.
bool RecordedRequest::hasHeader(const std::string& name) const {
    std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower(h.first) == wanted; });
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::queryParams() const {
    return splitPairs(query, false);
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::formParams() const {
    return splitPairs(body, true);
}

// --- Reply ---

Reply Reply::ok(std::string body, std::string contentType) {
    Reply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::withStatus(int code, std::string body) {
    Reply r;
    r.status = code;
    r.body = std::move(body);
    return r;
}

Reply Reply::hang() {
    Reply r;
    r.mode = Mode::Hang;
    return r;
}

Reply Reply::closeEarly() {
    Reply r;
    r.mode = Mode::CloseEarly;
    return r;
}

Reply Reply::truncated(std::string body) {
    Reply r;
    r.mode = Mode::Truncated;
    r.body = std::move(body);
    return r;
}

Reply Reply::slow(std::chrono::milliseconds delay, std::string body) {
    Reply r;
    r.delay = delay;
    r.body = std::move(body);
    return r;
}

// The body stays empty, so the answer announces a length of 0.
Reply Reply::redirect(int code, std::string location) {
    Reply r;
    r.status = code;
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// --- LocalHttpServer ---

LocalHttpServer::LocalHttpServer(std::string host) : address_(std::move(host)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error("LocalHttpServer: socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0; // the system picks a free port
    if (::inet_pton(AF_INET, address_.c_str(), &address.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0) {
        ::close(listener_);
        throw std::runtime_error("LocalHttpServer: cannot listen on " + address_);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    stop();
}

std::string LocalHttpServer::url(const std::string& pathAndQuery) const {
    return "http://" + address_ + ":" + std::to_string(port_) + pathAndQuery;
}

// A second call for the same path replaces the first reply, whereas queue() adds to a list.
void LocalHttpServer::on(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(reply);
}

void LocalHttpServer::queue(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    queued_[path].push_back(std::move(reply));
}

// Returns a copy made under the lock, so a test can walk it while connection threads add more.
std::vector<RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LocalHttpServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Returns at once if enough requests are already there. A request is recorded before its reply is
// sent, so reaching the count does not mean the client has been answered.
bool LocalHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LocalHttpServer::stop() {
    // Lets only the first call do the work, so the destructor can follow an explicit stop().
    if (stopping_.exchange(true))
        return;
    {
        // The lock matters for more than the list. A sleeper tests stopping_ while holding it, so
        // by the time it is taken here the sleeper has either seen the flag or is already waiting
        // and will get the notification below.
        std::lock_guard lock(mutex_);
        for (int s : connections_)
            ::shutdown(s, SHUT_RDWR); // wakes a thread blocked in recv
    }
    changed_.notify_all();
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listener_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The accept thread has been joined, so no thread can be added now. They are moved out and
        // joined without the lock because serve() needs it to finish.
        threads.swap(connectionThreads_);
    }
    for (auto& t : threads)
        t.join();
}

// Decodes only complete escapes: "a%20b" becomes "a b", while "%zz" or a trailing "%2" is kept as
// it stands.
std::string LocalHttpServer::percentDecode(const std::string& text, bool plusIsSpace) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void LocalHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms limit lets the loop look at stopping_ again even when nobody connects; a bare
        // accept would block.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        std::lock_guard lock(mutex_);
        // Checked again under the lock, so a new socket is either listed before stop() walks
        // connections_ or closed right here.
        if (stopping_) {
            ::close(s);
            break;
        }
        connections_.push_back(s);
        connectionThreads_.emplace_back([this, s] { serve(s); });
    }
}

Reply LocalHttpServer::replyForLocked(const std::string& path) {
    auto q = queued_.find(path);
    if (q != queued_.end() && !q->second.empty()) {
        Reply r = std::move(q->second.front());
        q->second.pop_front();
        return r;
    }
    auto it = scripts_.find(path);
    return it != scripts_.end() ? it->second : Reply::withStatus(404, "no script for " + path);
}

// True when the full duration has passed, false when stop() cut it short; callers then give up
// sending.
bool LocalHttpServer::sleepUnlessStopped(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

namespace {

// Reads one request: the head, then a body by Content-Length or in chunks. False when the
// connection ends first.
bool readRequest(int socket, RecordedRequest& request) {
    std::string buffer;
    if (!readUntil(socket, buffer, "\r\n\r\n", kMaxHeaderBytes))
        return false;
    size_t headerEnd = buffer.find("\r\n\r\n");
    std::string head = buffer.substr(0, headerEnd);
    // What remains is the start of the body if it arrived together with the head, so it has to be
    // kept.
    buffer.erase(0, headerEnd + 4);

    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 + 1);
    // The request line needs two spaces. "GET /a?x=1 HTTP/1.1" gives target "/a?x=1", path "/a"
    // and query "x=1".
    if (sp1 == std::string::npos || sp2 == std::string::npos)
        return false;
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = request.target.find('?');
    request.path = request.target.substr(0, q);
    request.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
    // Without a line end the head is only the request line, and the header loop is skipped.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        pos = end + 2;
    }

    // Such a client may hold its body back until it sees this interim answer, so it must go out
    // before the body is read.
    if (lower(request.header("Expect")) == "100-continue")
        sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");
    // Tested before Content-Length, so chunked framing wins if both are present.
    if (lower(request.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
        for (;;) {
            if (!readUntil(socket, buffer, "\r\n", kMaxHeaderBytes))
                return false;
            size_t e = buffer.find("\r\n");
            // Chunk sizes are hexadecimal: "1a" means 26 bytes. Parsing stops at the first other
            // character, so an extension after ';' is ignored; a line with no number throws, and
            // serve() catches it.
            size_t size = std::stoul(buffer.substr(0, e), nullptr, 16);
            buffer.erase(0, e + 2);
            // The two extra bytes are the line end after the data. For the closing chunk of size 0
            // they are the blank line that ends the body.
            if (!readAtLeast(socket, buffer, size + 2))
                return false;
            request.body += buffer.substr(0, size);
            buffer.erase(0, size + 2);
            if (size == 0)
                return true;
        }
    }
    // With neither framing header the body stays empty and nothing more is read.
    if (std::string length = request.header("Content-Length"); !length.empty()) {
        size_t size = std::stoul(length);
        if (!readAtLeast(socket, buffer, size))
            return false;
        request.body = buffer.substr(0, size);
    }
    return true;
}

} // namespace

size_t LocalHttpServer::abandonedCount() const {
    std::lock_guard lock(mutex_);
    return abandoned_;
}

bool LocalHttpServer::waitForAbandoned(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return abandoned_ >= count; });
}

void LocalHttpServer::serve(int socket) {
    RecordedRequest request;
    bool complete = false;
    try {
        complete = readRequest(socket, request);
    } catch (const std::exception&) {
        complete = false; // a malformed request gets no answer
    }
    if (complete) {
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            reply = replyForLocked(request.path);
        }
        changed_.notify_all();

        switch (reply.mode) {
        case Reply::Mode::Hang:
            // Silent until the server stops, but watching for the client to give up.
            while (!stopping_) {
                pollfd p{socket, POLLRDHUP, 0};
                if (::poll(&p, 1, 20) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                    std::lock_guard lock(mutex_);
                    ++abandoned_;
                    break;
                }
            }
            changed_.notify_all();
            break;
        case Reply::Mode::CloseEarly:
            break;
        case Reply::Mode::Answer:
        case Reply::Mode::Truncated: {
            if (reply.delay.count() > 0 && !sleepUnlessStopped(reply.delay))
                break;
            std::string head =
                "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
            head += "Content-Type: " + reply.contentType + "\r\n";
            if (!reply.withoutLength)
                head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            for (const auto& [n, v] : reply.headers)
                head += n + ": " + v + "\r\n";
            head += "Connection: close\r\n\r\n";
            std::string body = reply.body;
            if (reply.mode == Reply::Mode::Truncated)
                body.resize(body.size() / 2);
            if (!sendAll(socket, head))
                break;
            if (reply.pieceBytes == 0) {
                sendAll(socket, body);
                break;
            }
            for (size_t at = 0; at < body.size(); at += reply.pieceBytes) {
                if (!sendAll(socket, body.substr(at, reply.pieceBytes)))
                    break;
                if (!sleepUnlessStopped(reply.pieceDelay))
                    break;
            }
            break;
        }
        }
    }

    ::shutdown(socket, SHUT_RDWR);
    std::lock_guard lock(mutex_);
    std::erase(connections_, socket);
    ::close(socket);
}
