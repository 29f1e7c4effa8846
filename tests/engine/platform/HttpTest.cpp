// HTTP client: form posts against a real server on 127.0.0.1, with its failures (time-outs,
// early closes, oversized and non-2xx answers, foreign schemes, untrusted certificates).
#include "engine/platform/Http.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "support/LocalHttpServer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. run() passes it to posix_spawnp so that child
// processes get this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using engine::Http;
using engine::HttpFailure;
using engine::HttpOptions;

// Waits for a request on this thread, as a test would; the game polls once a frame instead.
engine::HttpResult await(const std::shared_ptr<engine::HttpRequest>& request,
                         std::chrono::seconds limit = 15s) {
    // The steady clock is used because a change of the system time must not shorten or stretch the
    // wait.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!request->done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    // A request that is still running is a non-fatal failure: the caller goes on with the empty
    // result and its own checks fail too.
    EXPECT_TRUE(request->done()) << "the request did not finish";
    // The result is returned by value, so a caller may pass a temporary request and keep the
    // result after that request is gone.
    return request->result();
}

// Keeps the total limit under await()'s fifteen seconds by default, so a stuck transfer ends with
// its own time-out rather than with the helper's. The tests that pass 60000 do so to rule that
// time-out out.
HttpOptions quick(long totalMs = 5000) {
    HttpOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = totalMs;
    return o;
}

TEST(HttpEncode, KeepsUnreservedCharactersAndEscapesTheRest) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Escapes are made per byte, not per character: "é" is two bytes in UTF-8 and gives two
    // escapes, the die gives four. A space becomes %20 rather than a plus, and the tilde is
    // escaped although the other three marks beside it are kept.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._%7E"},
        {"10.0.0.7", "10.0.0.7"},
        {"a b", "a%20b"},
        {"Mozilla/5.0 (Linux; Android 13)", "Mozilla%2F5.0%20%28Linux%3B%20Android%2013%29"},
        {"a+b=c&d", "a%2Bb%3Dc%26d"},
        {"100%", "100%25"},
        {"é", "%C3%A9"},
        {"🎲", "%F0%9F%8E%B2"},
        {"line\nbreak\r", "line%0Abreak%0D"},
        {std::string("nul\0", 4), "nul%00"},
        {"?#[]@!$'*,:", "%3F%23%5B%5D%40%21%24%27%2A%2C%3A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Http::encode(c.text), c.encoded) << c.text;
}

// Keys are encoded as well as values. The pair "k&=" and "v&=" becomes k%26%3D=v%26%3D, so the raw
// & and = left in the text are separators. An empty value keeps its equals sign.
TEST(HttpEncode, FormJoinsEncodedPairsInOrder) {
    EXPECT_EQ(Http::form({}), "");
    EXPECT_EQ(Http::form({{"ip", "ddd"}}), "ip=ddd");
    EXPECT_EQ(Http::form({{"event_type", "1"}, {"idfa", ""}, {"ua", "a b/c"}, {"k&=", "v&="}}),
              "event_type=1&idfa=&ua=a%20b%2Fc&k%26%3D=v%26%3D");
}

// Each test gets a server of its own, so request counts start at zero and handlers do not carry
// over.
class HttpTest : public ::testing::Test {
protected:
    LocalHttpServer server;
};

TEST_F(HttpTest, FormPostArrivesWithItsBodyAndHeaders) {
    server.on("/lookup", Reply::json(R"({"ip":"10.0.0.7"})"));
    std::string body = Http::form({{"ip", "ddd"}, {"ua", "Mozilla/5.0 (X11)"}});

    // The query is part of the address and the form is the body. The checks below make sure that
    // the two are not merged and that the empty idfa parameter survives.
    auto request = Http::postForm(server.url("/lookup?event_type=1&idfa="), body, quick());
    const auto& result = await(request);

    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, R"({"ip":"10.0.0.7"})");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.failure, HttpFailure::None);

    ASSERT_EQ(server.requestCount(), 1u);
    RecordedRequest got = server.requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/lookup");
    EXPECT_EQ(got.query, "event_type=1&idfa=");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
    // The length is that of the encoded body, which is longer than the text that went into the
    // form.
    EXPECT_EQ(got.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(got.body, body);
    auto form = got.formParams();
    ASSERT_EQ(form.size(), 2u);
    // The server's decoding gives back the original text, so encoding loses nothing on the way.
    EXPECT_EQ(form[1].second, "Mozilla/5.0 (X11)");
}

TEST_F(HttpTest, LargeFormBodyArrivesWhole) {
    server.on("/upload", Reply::ok("fine"));
    // The letter z is not escaped, so the body is 5 bytes for "blob=" plus 204800, far more than a
    // short form and likely to need several writes.
    std::string body = Http::form({{"blob", std::string(200 * 1024, 'z')}});

    const auto& result = await(Http::postForm(server.url("/upload"), body, quick()));

    EXPECT_TRUE(result.ok) << result.error;
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
}

TEST_F(HttpTest, AnswerThatIsNotTwoHundredSomethingFails) {
    // 204 is in the list as the edge on the good side: it has no body but still counts as success.
    for (int status : {204, 400, 404, 500, 503}) {
        server.on("/s", Reply::withStatus(status, status == 204 ? "" : "server says no"));
        const auto& result = await(Http::postForm(server.url("/s"), "a=1", quick()));
        EXPECT_EQ(result.status, status);
        if (status == 204) {
            EXPECT_TRUE(result.ok) << result.error;
            continue;
        }
        EXPECT_FALSE(result.ok) << status;
        // The exchange itself worked, so the failure kind is Status and the code is kept in the
        // result, unlike time-outs and refused connections, which leave it at 0.
        EXPECT_EQ(result.failure, HttpFailure::Status);
        EXPECT_NE(result.error.find(std::to_string(status)), std::string::npos) << result.error;
        EXPECT_EQ(result.body, "server says no"); // kept for the log
    }
}

TEST_F(HttpTest, HangingServerRunsIntoTheTotalTimeOut) {
    server.on("/hang", Reply::hang());

    // The server takes the request and stays silent, so the connect limit is already met and the
    // 300 ms total limit has to end it.
    const auto& result = await(Http::postForm(server.url("/hang"), "a=1", quick(300)));

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, HttpFailure::Timeout);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(server.requestCount(), 1u); // the request itself got through
}

TEST_F(HttpTest, AnswerTricklingPastTheTotalTimeOutFails) {
    // Forty one-byte pieces at 50 ms apart keep data flowing well past the 400 ms limit. A limit
    // on idle time alone would let this answer through.
    Reply slowPieces = Reply::ok(std::string(40, 'p'));
    slowPieces.pieceBytes = 1;
    slowPieces.pieceDelay = 50ms; // two seconds in all

    server.on("/drip", slowPieces);
    const auto& result = await(Http::postForm(server.url("/drip"), "a=1", quick(400)));

    EXPECT_EQ(result.failure, HttpFailure::Timeout);
    EXPECT_FALSE(result.ok);
}

TEST_F(HttpTest, SlowAnswerWithinTheTimeOutSucceeds) {
    // The counterpart of the two tests above: a pause of 300 ms is no failure by itself when the
    // limit is ten seconds.
    server.on("/slow", Reply::slow(300ms, "late but fine"));

    const auto& result = await(Http::postForm(server.url("/slow"), "a=1", quick(10000)));

    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body, "late but fine");
}

TEST_F(HttpTest, ConnectionClosedEarlyIsATransferFailure) {
    struct Case {
        const char* name;
        Reply reply;
    };
    // One case breaks off before a status line, the other after the headers have promised 1000
    // bytes. Both must count as failures, although the second has already delivered part of its
    // body.
    const Case cases[] = {
        {"no answer at all", Reply::closeEarly()},
        {"half a body", Reply::truncated(std::string(1000, 'h'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("/close", c.reply);
        const auto& result = await(Http::postForm(server.url("/close"), "a=1", quick()));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, HttpFailure::Transfer);
        EXPECT_FALSE(result.error.empty());
        // A partial body may remain in the result, so a caller must look at ok before using it.
        EXPECT_LE(result.body.size(), 500u);
    }
}

TEST_F(HttpTest, AnswerBeyondTheSizeCapIsAborted) {
    struct Case {
        const char* name;
        size_t bodyBytes;
        bool announced; // with a Content-Length
        bool ok;
    };
    // The cap is inclusive: with a limit of 1000, a body of 1000 bytes passes and one of 1001
    // fails. The unannounced cases have no Content-Length to reject early, so the client has to
    // count the bytes as they come in.
    const Case cases[] = {
        {"exactly the cap", 1000, true, true},           {"one byte over, announced", 1001, true, false},
        {"far over, announced", 500000, true, false},    {"one byte over, unannounced", 1001, false, false},
        {"far over, unannounced", 500000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply big = Reply::ok(std::string(c.bodyBytes, 'b'));
        big.withoutLength = !c.announced;
        server.on("/big", big);
        HttpOptions options = quick();
        options.maxResponseBytes = 1000;

        const auto& result = await(Http::postForm(server.url("/big"), "a=1", options));

        EXPECT_EQ(result.ok, c.ok) << result.error;
        if (c.ok) {
            EXPECT_EQ(result.body.size(), c.bodyBytes);
        } else {
            EXPECT_EQ(result.failure, HttpFailure::TooLarge);
            // The part already received is thrown away, so a cut-off answer cannot be taken for a
            // whole one.
            EXPECT_TRUE(result.body.empty());
        }
    }
}

TEST_F(HttpTest, RedirectIsFollowedOnlyWithinItsScheme) {
    // Three kinds of target: the same origin, the same address and port under https, and a local
    // file. Only the first may be followed.
    server.on("/old", Reply::redirect(307, server.url("/new")));
    server.on("/new", Reply::ok("moved here"));
    server.on("/away", Reply::redirect(302, "https://127.0.0.1:" + std::to_string(server.port()) + "/new"));
    server.on("/file", Reply::redirect(302, "file:///etc/passwd"));

    const auto& followed = await(Http::postForm(server.url("/old"), "a=1", quick()));
    EXPECT_TRUE(followed.ok) << followed.error;
    EXPECT_EQ(followed.body, "moved here");
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[1].body, "a=1"); // a 307 keeps the POST

    for (const char* path : {"/away", "/file"}) {
        SCOPED_TRACE(path);
        // Counts go on from the earlier requests, so each refusal is measured against the count
        // just before it.
        size_t before = server.requestCount();
        const auto& refused = await(Http::postForm(server.url(path), "a=1", quick()));
        EXPECT_FALSE(refused.ok);
        // A refused target is reported as BadUrl, the same kind as a bad address given by the
        // caller, and not as a Status failure for the 302.
        EXPECT_EQ(refused.failure, HttpFailure::BadUrl) << refused.error;
        EXPECT_EQ(server.requestCount(), before + 1); // only the first hop went out
    }
}

// Whether a library whose file name contains the fragment is mapped into this process.
bool mapped(const std::string& fragment) {
    // On Linux this file lists the process's mappings, one a line, with the path of the mapped
    // file at the end. A plain substring search is therefore enough.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

// The first check needs a process in which no earlier request has run, because a library that was
// loaded before would still be mapped.
TEST_F(HttpTest, LibcurlIsMappedOnlyOnceTheFirstRequestStarts) {
    server.on("/lookup", Reply::json("{}"));
    EXPECT_FALSE(mapped("libcurl")) << "mapped before any request";
    engine::Log::Capture log;
    const auto& result = await(Http::postForm(server.url("/lookup"), "a=1", quick()));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(mapped("libcurl"));
    EXPECT_EQ(log.count("loaded libcurl"), 1u);
    // The second request uses the library that is already loaded, so the log count below stays at
    // one.
    EXPECT_TRUE(await(Http::postForm(server.url("/lookup"), "a=2", quick())).ok);
    EXPECT_EQ(log.count("loaded libcurl"), 1u) << "loaded once for the process";
}

TEST_F(HttpTest, MissingLibcurlFailsEveryRequestAtOnceAndSaysWhyOnce) {
    server.on("/lookup", Reply::json("{}"));
    // Has to come before the first request, since that is when the library is loaded. The name
    // matches no installed file, so loading fails.
    Http::setLibrary("libcurl-not-installed.so.4");
    engine::Log::Capture log;
    // The second round checks that the failure is remembered: both requests carry the full reason,
    // while the log has it once.
    for (int i = 0; i < 2; ++i) {
        auto request = Http::postForm(server.url("/lookup"), "a=1", quick());
        ASSERT_TRUE(request->done()) << "a request without libcurl finishes at once";
        EXPECT_FALSE(request->result().ok);
        EXPECT_EQ(request->result().failure, HttpFailure::Transfer);
        EXPECT_NE(request->result().error.find("cannot load libcurl-not-installed.so.4"), std::string::npos)
            << request->result().error;
    }
    EXPECT_EQ(log.count("cannot load libcurl-not-installed.so.4"), 1u);
    // The handler is registered but unused: without the library no connection is opened.
    EXPECT_EQ(server.requestCount(), 0u);
}

// A library that loads but is not libcurl: the request fails the same way.
TEST_F(HttpTest, LibraryWithoutTheTransferFunctionsFailsTheRequest) {
    // The maths library opens without error, so this gets past loading and fails when the first
    // curl function is looked up.
    Http::setLibrary("libm.so.6");
    engine::Log::Capture log;
    auto request = Http::postForm(server.url("/lookup"), "a=1", quick());
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->result().failure, HttpFailure::Transfer);
    EXPECT_NE(request->result().error.find("libm.so.6 has no curl_global_init"), std::string::npos)
        << request->result().error;
    EXPECT_TRUE(log.contains("uploads fail"));
}

TEST_F(HttpTest, RedirectIsFollowedOnlyWithinItsHost) {
    // Another machine, as far as the client can tell: a server on a second loopback address.
    LocalHttpServer other("127.0.0.2");
    // This reply would succeed if the client came here, so a wrongly followed redirect shows up as
    // an ok result and in the other server's count.
    other.on("/new", Reply::ok("took the form"));
    // The ports are chosen at run time, so the addresses in the table have to be put together from
    // them.
    const std::string port = std::to_string(server.port());
    struct Case {
        const char* path;
        int code;
        std::string location;
    };
    // The origin is host and port together. In the userinfo case the part before the @ is only a
    // user name and password, so the address starts like this server's but leads to 127.0.0.2. A
    // check that compared the start of the text would be fooled.
    const Case cases[] = {
        {"/to-other-host-307", 307, other.url("/new")},
        {"/to-other-host-302", 302, other.url("/new")},
        {"/to-other-port", 307, "http://127.0.0.1:" + std::to_string(other.port()) + "/new"},
        {"/through-userinfo", 307,
         "http://127.0.0.1:" + port + "@127.0.0.2:" + std::to_string(other.port()) + "/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.on(c.path, Reply::redirect(c.code, c.location));
        const size_t before = server.requestCount();
        // The form body would travel with a 307, so the redirect must be refused before a second
        // connection is made.
        const auto& refused = await(Http::postForm(server.url(c.path), "a=1", quick()));
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.failure, HttpFailure::BadUrl) << refused.error;
        EXPECT_EQ(server.requestCount(), before + 1);
    }
    EXPECT_EQ(other.requestCount(), 0u) << "nothing reached the other host";

    // The same host under its name's other spellings is the same origin.
    server.on("/same", Reply::redirect(308, "HTTP://127.0.0.1:" + port + "/new"));
    server.on("/new", Reply::ok("moved here"));
    // Schemes are case-insensitive, so the upper-case HTTP in the target must not count as another
    // origin. A 308 keeps the method and body like a 307, so the last request recorded is the one
    // with "b=2".
    const auto& followed = await(Http::postForm(server.url("/same"), "b=2", quick()));
    EXPECT_TRUE(followed.ok) << followed.error;
    EXPECT_EQ(server.requests().back().body, "b=2");
}

TEST_F(HttpTest, EndlessRedirectsWithinTheHostStopAfterAFew) {
    // The target passes the origin check each time, so only the limit on the number of hops can
    // end the loop.
    server.on("/loop", Reply::redirect(307, server.url("/loop")));
    const auto& result = await(Http::postForm(server.url("/loop"), "a=1", quick()));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, HttpFailure::BadUrl) << result.error;
    EXPECT_EQ(server.requestCount(), 6u); // the first request and five redirects
}

TEST(HttpUrl, OnlyWebAddressesAreTaken) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://x/",
                            "127.0.0.1:80/", "", "javascript:alert(1)"}) {
        // The list mixes other schemes with an address that has no scheme and an empty one. No
        // server is needed because the address is checked before a transfer begins.
        auto request = Http::postForm(url, "a=1", quick());
        ASSERT_TRUE(request->done()) << url; // refused at once, nothing started
        EXPECT_FALSE(request->result().ok);
        EXPECT_EQ(request->result().failure, HttpFailure::BadUrl) << url;
    }
}

TEST(HttpUrl, RefusedConnectionIsAConnectFailure) {
    // Declared outside the block so that the number outlives the server that held it.
    int port;
    {
        LocalHttpServer closed;
        port = closed.port();
    } // nothing listens there now
    const auto& result =
        await(Http::postForm("http://127.0.0.1:" + std::to_string(port) + "/", "a=1", quick()));
    // Connect is kept apart from Transfer: here no request was sent, while a connection closed
    // early may have delivered one.
    EXPECT_EQ(result.failure, HttpFailure::Connect);
    EXPECT_EQ(result.status, 0);
}

TEST_F(HttpTest, ReleasingTheRequestCancelsItsTransfer) {
    server.on("/hang", Reply::hang());
    auto request = Http::postForm(server.url("/hang"), "a=1", quick(60000));
    // Waits until the request has reached the server. Released any sooner, it could be dropped
    // before connecting, and there would be no connection to see closed.
    ASSERT_TRUE(server.waitForRequests(1));

    // This was the test's only reference. The request's own limit is 60 seconds and the wait below
    // 10, so a close within that time comes from the release and not from the time-out.
    request.reset();

    // The worker gives up and closes the connection well before its own time-out.
    EXPECT_TRUE(server.waitForAbandoned(1, 10s));
}

TEST_F(HttpTest, ResultBeforeCompletionIsEmpty) {
    // The hanging reply makes sure the request is still running when the checks below read it.
    server.on("/hang", Reply::hang());
    auto request = Http::postForm(server.url("/hang"), "a=1", quick(60000));
    EXPECT_FALSE(request->done());
    EXPECT_FALSE(request->result().ok);
    // Reading the result early is allowed and gives an empty, failed one, so a caller must ask
    // done() to tell "not yet" from "failed".
    EXPECT_TRUE(request->result().body.empty());
}

TEST_F(HttpTest, ManyRequestsInFlightAllFinish) {
    server.on("/n", Reply::slow(50ms, "n"));
    // Holds on to the requests, because letting go of one cancels it.
    std::vector<std::shared_ptr<engine::HttpRequest>> requests;
    for (int i = 0; i < 16; ++i)
        requests.push_back(Http::postForm(server.url("/n?i=" + std::to_string(i)), "a=1", quick()));
    // With three transfers at a time, sixteen requests of 50 ms take six rounds, about 300 ms,
    // which is well inside the five-second limit.
    for (auto& r : requests)
        EXPECT_TRUE(await(r).ok);
    EXPECT_EQ(server.requestCount(), 16u);
}

TEST_F(HttpTest, HungRequestsTakeOnlyAFewWorkersAndTheRestWaitTheirTurn) {
    server.on("/hang", Reply::hang());
    server.on("/ok", Reply::slow(0ms, "ok"));
    // One good request first shows that the server and client work. It is also the leading 1 in
    // the counts below.
    ASSERT_TRUE(await(Http::postForm(server.url("/ok"), "a=1", quick())).ok);

    std::vector<std::shared_ptr<engine::HttpRequest>> hung;
    for (int i = 0; i < 20; ++i)
        hung.push_back(Http::postForm(server.url("/hang?i=" + std::to_string(i)), "a=1", quick(60000)));
    // Waits until the three running transfers have arrived, so that the pause after it tests for a
    // fourth and not for a slow start.
    ASSERT_TRUE(server.waitForRequests(1 + 3));
    std::this_thread::sleep_for(300ms);

    // Three transfers run; the other seventeen wait in the queue, without a connection.
    EXPECT_EQ(server.requestCount(), 1u + 3u);
    // Joins the queue behind the hung requests, so it cannot finish while they hold the workers.
    auto late = Http::postForm(server.url("/ok"), "a=1", quick());
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(late->done());

    // Released requests give their places up: those still waiting never reach the server.
    hung.clear();
    // Clearing the list released the twenty requests, so the three workers come free and this one
    // gets its turn.
    EXPECT_TRUE(await(late).ok);
    // One at the start, three that hung and this last one make five. The seventeen that were
    // queued add nothing.
    EXPECT_EQ(server.requestCount(), 1u + 3u + 1u);
}

// A component whose routine posts and waits for the answer frame by frame, as the game's do.
class Poster : public engine::ComponentOf<Poster> {
public:
    static constexpr const char* kClassName = "Poster";

    // The address is taken by value because the routine outlives the call that starts it: a
    // reference to the caller's temporary would dangle after the first suspension.
    engine::Routine post(std::string url) {
        auto request = Http::postForm(url, Http::form({{"ip", "ddd"}}), quick());
        startedFrame = engine::Time::frameCount();
        // The request is a local of the routine, so it stays alive while the routine is suspended
        // and is let go when the routine ends or is destroyed.
        co_await request->untilDone();
        finishedFrame = engine::Time::frameCount();
        answer = request->result().body;
    }

    // The same wait written with a predicate, named before the co_await.
    engine::Routine postWithPredicate(std::string url) {
        auto request = Http::postForm(url, Http::form({{"ip", "ddd"}}), quick());
        startedFrame = engine::Time::frameCount();
        // The lambda holds its own reference to the request, and being a named local it lives in
        // the routine's frame across the suspension.
        auto finished = [request] { return request->done(); };
        co_await engine::until(finished);
        finishedFrame = engine::Time::frameCount();
        answer = request->result().body;
    }

    // Waits on a request that never answers, until the component goes.
    engine::Routine postAndWaitForever(std::string url) {
        auto request = Http::postForm(url, "a=1", quick(60000));
        co_await request->untilDone();
        // Not reached in the test that uses this routine, since its owner is destroyed while it
        // waits.
        finishedFrame = engine::Time::frameCount();
    }

    // Minus one means "not yet", so a test can wait for finishedFrame to reach zero or more.
    long startedFrame = -1;
    long finishedFrame = -1;
    std::string answer;
};

TEST_F(HttpTest, RoutineResumesOnAFrameAfterTheAnswerArrives) {
    // The delay makes sure the answer is not there when the routine first waits, so it really has
    // to suspend.
    server.on("/lookup", Reply::slow(100ms, R"({"ip":"1.2.3.4"})"));
    for (bool predicate : {false, true}) {
        SCOPED_TRACE(predicate ? "named predicate" : "untilDone");
        // A new driver and component for each form of the wait, so both start with the frame
        // numbers at minus one.
        engine::TestDriver driver;
        auto* poster = driver.world().createRoot("Nativebridge")->addComponent<Poster>();

        poster->startCoroutine(predicate ? poster->postWithPredicate(server.url("/lookup"))
                                         : poster->post(server.url("/lookup")));
        ASSERT_TRUE(driver.stepUntil(
            [&] {
                // Headless frames go by far faster than the network, so a short sleep gives the
                // server real time to answer between steps.
                std::this_thread::sleep_for(1ms);
                return poster->finishedFrame >= 0;
            },
            20000));

        EXPECT_EQ(poster->answer, R"({"ip":"1.2.3.4"})");
        // Strictly greater: the routine must resume on a later frame than the one it posted in,
        // not run on within the same one.
        EXPECT_GT(poster->finishedFrame, poster->startedFrame);
    }
}

TEST_F(HttpTest, RoutineThatDiesWithItsOwnerCancelsItsRequest) {
    server.on("/hang", Reply::hang());
    engine::TestDriver driver;
    engine::Node* owner = driver.world().createRoot("Nativebridge");
    auto* poster = owner->addComponent<Poster>();
    poster->startCoroutine(poster->postAndWaitForever(server.url("/hang")));
    // The transfer has to be under way before the owner goes, or there would be no open connection
    // to watch.
    ASSERT_TRUE(server.waitForRequests(1));
    // A few frames with no answer, in which the routine stays suspended and keeps its request.
    driver.step(3);

    // Destroying the node ends the component's routine, which drops the last reference to the
    // request and so cancels the transfer. No one calls a cancel function.
    owner->destroy();
    driver.step();

    EXPECT_TRUE(server.waitForAbandoned(1, 10s));
}

// --- TLS, against openssl's own test server with certificates made for the test ---

int freePort() {
    // The port in the address is left at zero, which asks the system to pick a free one.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    // Reads back the port the system chose. The socket is then closed so that the openssl server
    // can bind the same number.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// Starts a program found through the path. Without a background pointer it waits and reports
// whether the exit code was 0. With one it returns at once, and the caller has to stop and reap
// the process.
bool run(std::vector<std::string> args, pid_t* background = nullptr) {
    // The pointers refer to the strings in args, which is this function's own copy and outlives
    // the spawn. The list must end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output and error to the null device, to keep openssl's chatter
    // out of the test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The program could not be started, for example because it is not installed. There is no child
    // to wait for.
    if (rc != 0)
        return false;
    if (background) {
        *background = pid;
        return true;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so that is checked first and counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Probes by connecting and closing at once. A refused connection means the server is not listening
// yet.
bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Makes a small certificate authority and two server certificates for each test, and starts
// servers from them on demand.
class HttpTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "http-tls-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so afterwards the string holds the real
        // directory name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Checked after the directory is stored, so that TearDown() can remove it when the test is
        // skipped as well.
        if (!run({"openssl", "version"}))
            GTEST_SKIP() << "openssl is not installed";
        auto p = [&](const char* name) { return (dir / name).string(); };
        // A self-signed root that signs both certificates below. It is not in the system's store,
        // so a client trusts it only when given this file.
        ASSERT_TRUE(run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"),
                         "-out", p("ca.pem"), "-days", "2", "-subj", "/CN=Test CA"}));
        // Both certificates come from the same authority and differ in the name they are for.
        // "good" covers the address the client connects to, "wrong" another host, so the second
        // can fail on its name alone.
        for (auto [name, san] :
             {std::pair{"good", "IP:127.0.0.1"}, std::pair{"wrong", "DNS:other.example"}}) {
            std::string n = name;
            // Written before the signing step, which reads the name from this file. The request
            // made next does not carry it.
            writeExt(p((n + ".ext").c_str()), std::string("subjectAltName=") + san);
            ASSERT_TRUE(run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout",
                             p((n + ".key").c_str()), "-out", p((n + ".csr").c_str()), "-subj", "/CN=" + n}));
            // Signs the request with the authority's key, which gives a chain the client can
            // follow back to ca.pem.
            ASSERT_TRUE(run({"openssl", "x509", "-req", "-in", p((n + ".csr").c_str()), "-CA", p("ca.pem"),
                             "-CAkey", p("ca.key"), "-CAcreateserial", "-out", p((n + ".pem").c_str()),
                             "-days", "2", "-extfile", p((n + ".ext").c_str())}));
        }
    }
    void TearDown() override {
        for (pid_t pid : servers) {
            kill(pid, SIGTERM);
            // Waits for the stopped server so that it leaves no zombie and no longer uses the
            // directory when that is removed.
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        fs::remove_all(dir, ec);
    }

    static void writeExt(const std::string& path, const std::string& text) {
        FILE* f = fopen(path.c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
    }

    // Starts a TLS server with one of the certificates; it completes handshakes and then, for a
    // POST, never answers, so a verified connection ends in the time-out and a refused one in a
    // certificate failure.
    int serve(const std::string& cert) {
        int port = freePort();
        pid_t pid = 0;
        EXPECT_TRUE(
            run({"openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port),
                 "-cert", (dir / (cert + ".pem")).string(), "-key", (dir / (cert + ".key")).string()},
                &pid));
        // Stored so that TearDown() can stop the server even if a later check in the test fails.
        servers.push_back(pid);
        // openssl needs a moment to start listening. This tries up to 500 times with 10 ms
        // between, about five seconds, and goes on as soon as a connection is accepted.
        for (int i = 0; i < 500 && !accepts(port); ++i)
            std::this_thread::sleep_for(10ms);
        return port;
    }

    fs::path dir;
    std::vector<pid_t> servers;
};

TEST_F(HttpTlsTest, CertificatesAreVerified) {
    int good = serve("good");
    int wrong = serve("wrong");
    struct Case {
        const char* name;
        int port;
        bool trustCa;
        bool verify;
        HttpFailure failure;
    };
    // The failure kind tells how far the connection got: Timeout means the handshake was accepted
    // and the wait was for an answer, Tls that the certificate was turned down. The two middle
    // cases each break one condition, the authority or the host name, and the last shows that
    // verifyTls switches the check off.
    const Case cases[] = {
        {"trusted and for this host", good, true, true, HttpFailure::Timeout},
        {"unknown authority", good, false, true, HttpFailure::Tls},
        {"trusted, for another host", wrong, true, true, HttpFailure::Tls},
        {"unknown authority, checks off", good, false, false, HttpFailure::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two cases that pass the handshake run into this limit in full, so it is kept short
        // but leaves time for the handshake.
        HttpOptions options = quick(1500);
        // Without a file the client falls back on its usual authorities, which do not include the
        // one made for this test.
        if (c.trustCa)
            options.caFile = (dir / "ca.pem").string();
        options.verifyTls = c.verify;
        const auto& result =
            await(Http::postForm("https://127.0.0.1:" + std::to_string(c.port) + "/", "a=1", options));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, c.failure) << result.error;
    }
}

} // namespace
