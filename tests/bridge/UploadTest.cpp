// The event upload: a lookup POST and then the upload POST, against a real HTTP server on
// 127.0.0.1 that the test starts and scripts.
#include "BridgeFixture.hpp"

#include "bridge/UploadEndpoint.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "support/LocalHttpServer.hpp"

#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs the bridge's event upload from start to end and checks what the server received and what
// was logged. Device strings arrive as host messages, the ip comes from the lookup answer, and
// both end up in the query of the second POST. The upload helper scripts the two replies, starts a
// run, steps frames until the scheduler holds no routine and returns the recorded requests; tests
// that loop over cases use a new server for each one. UploadEndpoint keeps its settings
// statically, so they must be set before a run and reset afterwards. The last two tests exercise
// those settings alone, with no engine or server.
const std::string kUploadPath = "/openid/transform/uploadPlayerEventIos";

class UploadTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        // The port is known only once the server exists, so the base is built here. A refused base
        // is fatal, since the uploads would otherwise head for the default host.
        ASSERT_TRUE(UploadEndpoint::setBase("http://127.0.0.1:" + std::to_string(server.port())));
        // Connect and total limits in milliseconds. Two requests of at most 3 seconds each stay
        // within the 10 seconds that runUntilFinished allows.
        UploadEndpoint::setTimeouts(2000, 3000);
        bridge = Nativebridge::Instance();
        bridge->Init();
    }
    // The endpoint settings outlive the fixture, so without the reset a later test would inherit
    // the port of a stopped server. The server stops last and can still answer while the base
    // fixture shuts down.
    void TearDown() override {
        BridgeFixture::TearDown();
        UploadEndpoint::reset();
        server.stop();
    }

    // One step delivers all three messages. Call it before startEventUpload, because a run uses
    // the strings present at its start.
    void supply(const std::string& idfa, const std::string& ua, const std::string& device) {
        hostSays("initIDFA", idfa);
        hostSays("initUA", ua);
        hostSays("initDevice", device);
        driver->step();
    }

    // Steps frames, with a little real time for the transfers, until every upload run is over.
    bool runUntilFinished(std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            driver->step();
            // The count covers the whole scheduler, so overlapping runs are waited for together,
            // and any other routine would keep the loop going until the limit and make it return
            // false.
            if (engine().scheduler().routineCount() == 0)
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // One whole run: the answer of the lookup is scripted, the upload answers "ok".
    std::vector<RecordedRequest> upload(Reply lookupReply, Reply uploadReply = Reply::ok(R"({"code":0})")) {
        server.on("/lookup", std::move(lookupReply));
        server.on(kUploadPath, std::move(uploadReply));
        bridge->startEventUpload(server.url("/lookup"));
        // A non-fatal check, because the fatal kind cannot be used in a function that returns a
        // value. After a timeout the requests seen so far are still returned.
        EXPECT_TRUE(runUntilFinished());
        return server.requests();
    }

    // Picks out the error lines so that tests can count them; a failed run is expected to leave
    // its trace at this level.
    std::vector<std::string> errors(const engine::Log::Capture& log) const {
        std::vector<std::string> out;
        for (auto& line : log.lines())
            if (line.level == engine::LogLevel::Error)
                out.push_back(line.text);
        return out;
    }

    LocalHttpServer server;
    Nativebridge* bridge = nullptr;
};

TEST_F(UploadTest, LookupThenUploadWithTheSameFormBodyAndTheLogOfEachStep) {
    supply("6D92078A-8246", "Mozilla/5.0", "Pixel 7");
    engine::Log::Capture log;
    auto requests = upload(Reply::json(R"({"ip":"10.0.0.7","city":"Lyon"})"));

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/lookup");
    // The form body is a fixed text and carries no device data. The upload sends the same body
    // again, and the real values travel in the query.
    EXPECT_EQ(requests[0].body, "ip=ddd");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, kUploadPath);
    EXPECT_EQ(requests[1].query, "event_type=1&idfa=6D92078A-8246&ip=10.0.0.7&ua=Mozilla%2F5.0&model=Pixel%"
                                 "207&gameKey=Merrowquint_IOS");
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");

    // Keeps the lines of the run itself and ignores whatever else the engine logs, so the exact
    // comparison below does not depend on unrelated messages.
    std::vector<std::string> steps;
    for (auto& line : log.lines())
        if (line.text.find("PostRequest") != std::string::npos || line.text == "Success Url")
            steps.push_back(line.text);
    const std::string url = server.url(kUploadPath + "?" + requests[1].query);
    // The order matters: the lookup's success line comes before its ip is logged, while the
    // upload's success line comes after its answer text. The 33 line holds the full address, so it
    // can be compared with the query the server saw.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "------PostRequest----11---_>>111",
                         "Success Url",
                         "-----PostRequest----22-->>10.0.0.7",
                         "-------PostRequest--33-->>" + url,
                         "------PostRequest---44----_>>222:",
                         R"(------PostRequest---55----_>>222:{"code":0})",
                         "Success Url",
                     }));
    EXPECT_TRUE(errors(log).empty());
}

struct QueryCase {
    const char* name;
    std::string idfa, ua, device, lookupBody;
    std::string query;
};

TEST_F(UploadTest, UploadQueryHasSixKeysInOrderWithEncodedValues) {
    // Letters, digits, hyphens and dots pass unchanged and the other characters become percent
    // codes of their UTF-8 bytes, so Ü turns into %C3%9C. A space becomes %20 and a real plus %2B,
    // which keeps the two apart. Without the encoding, the idfa a&b=c would split into an extra
    // parameter; encoded it is a%26b%3Dc. Keys with no value stay in the query as empty entries.
    const std::vector<QueryCase> cases = {
        {"nothing supplied", "", "", "", R"({"ip":"10.0.0.7"})",
         "event_type=1&idfa=&ip=10.0.0.7&ua=&model=&gameKey=Merrowquint_IOS"},
        {"user agent with spaces and slashes", "", "Mozilla/5.0 (Linux; Android 14) Mobile", "SM-G991B",
         R"({"ip":"10.0.0.7"})",
         "event_type=1&idfa=&ip=10.0.0.7&ua=Mozilla%2F5.0%20%28Linux%3B%20Android%2014%29%20Mobile&model=SM-"
         "G991B&"
         "gameKey=Merrowquint_IOS"},
        {"separators inside values", "a&b=c", "x?y#z", "name+plus", R"({"ip":"10.0.0.7"})",
         "event_type=1&idfa=a%26b%3Dc&ip=10.0.0.7&ua=x%3Fy%23z&model=name%2Bplus&gameKey=Merrowquint_IOS"},
        {"a tilde is encoded as well", "", "a~b", "", R"({"ip":"10.0.0.7"})",
         "event_type=1&idfa=&ip=10.0.0.7&ua=a%7Eb&model=&gameKey=Merrowquint_IOS"},
        {"answer without ip", "id", "ua", "dev", R"({"city":"Lyon","err":""})",
         "event_type=1&idfa=id&ip=&ua=ua&model=dev&gameKey=Merrowquint_IOS"},
        {"err set beside ip is not looked at", "", "", "", R"({"ip":"10.0.0.7","err":"quota exceeded"})",
         "event_type=1&idfa=&ip=10.0.0.7&ua=&model=&gameKey=Merrowquint_IOS"},
        {"ip that is not a string is left empty", "", "", "", R"({"ip":1234})",
         "event_type=1&idfa=&ip=&ua=&model=&gameKey=Merrowquint_IOS"},
        {"IPv6 and unicode", "", "", "Ünïcode", R"({"ip":"2001:db8::1"})",
         "event_type=1&idfa=&ip=2001%3Adb8%3A%3A1&ua=&model=%C3%9Cn%C3%AFcode&gameKey=Merrowquint_IOS"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with no recorded requests, so exactly two can be
        // expected. The fixture's own server is stopped on every pass and once more in TearDown,
        // so stop must accept repeated calls.
        LocalHttpServer fresh;
        server.stop();
        ASSERT_TRUE(UploadEndpoint::setBase("http://127.0.0.1:" + std::to_string(fresh.port())));
        // Empty strings are sent too, because the bridge lives on between cases and would
        // otherwise keep the values of the previous one.
        supply(c.idfa, c.ua, c.device);
        fresh.on("/lookup", Reply::json(c.lookupBody));
        fresh.on(kUploadPath, Reply::ok("ok"));
        bridge->startEventUpload(fresh.url("/lookup"));
        ASSERT_TRUE(runUntilFinished());
        auto requests = fresh.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].query, c.query);
        auto params = requests[1].queryParams();
        // Fatal, because the lines below index up to the sixth parameter.
        ASSERT_EQ(params.size(), 6u);
        const std::vector<std::string> keys = {"event_type", "idfa", "ip", "ua", "model", "gameKey"};
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(params[i].first, keys[i]);
        // The decoded values must equal the original strings, which checks the encoding
        // independently of the literal query above.
        EXPECT_EQ(params[1].second, c.idfa);
        EXPECT_EQ(params[3].second, c.ua);
        EXPECT_EQ(params[4].second, c.device);
    }
}

TEST_F(UploadTest, LookupAnswerThatIsNotAJsonObjectEndsTheRunBeforeTheUpload) {
    // All five arrive with a good status, so the transfer succeeds and the parsing ends the run: a
    // page, an empty body, an array, a bare string and an object cut short.
    for (const char* body : {"<html>Service unavailable</html>", "", "[1,2]", "\"10.0.0.7\"", R"({"ip":)"}) {
        SCOPED_TRACE(body);
        LocalHttpServer fresh;
        fresh.on("/lookup", Reply::ok(body));
        engine::Log::Capture log;
        bridge->startEventUpload(fresh.url("/lookup"));
        ASSERT_TRUE(runUntilFinished());
        EXPECT_EQ(fresh.requestCount(), 1u);
        // An upload would go to the base set in SetUp and not to this server, so the missing 33
        // line is what shows that none was begun.
        EXPECT_FALSE(log.contains("PostRequest--33"));
        EXPECT_EQ(errors(log).size(), 1u);
        EXPECT_TRUE(log.contains("lookup answer"));
    }
}

TEST_F(UploadTest, LookupThatFailsWithAStatusIsLoggedAndItsBodyStillUsed) {
    engine::Log::Capture log;
    auto requests = upload(Reply::withStatus(503, R"({"ip":"10.0.0.9"})"));
    ASSERT_EQ(requests.size(), 2u);
    auto params = requests[1].queryParams();
    // Index 2 is the ip, after event_type and idfa. It comes from the body of the 503 answer: a
    // bad status is logged, but a body that parses still carries the run on to the upload.
    EXPECT_EQ(params.at(2).second, "10.0.0.9");
    auto errs = errors(log);
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_NE(errs[0].find("503"), std::string::npos) << errs[0];
    EXPECT_EQ(log.count("Success Url"), 1u) << "only the upload succeeded";
}

TEST_F(UploadTest, LookupThatNeverAnswersTimesOutAndNothingIsUploaded) {
    // Shorter limits keep the test quick. The server does record the request, so the connection
    // succeeds and it is the total limit of 800 milliseconds that ends the wait.
    UploadEndpoint::setTimeouts(500, 800);
    engine::Log::Capture log;
    auto requests = upload(Reply::hang());
    EXPECT_EQ(requests.size(), 1u);
    auto errs = errors(log);
    ASSERT_GE(errs.size(), 1u);
    EXPECT_FALSE(log.contains("Success Url"));
    EXPECT_FALSE(log.contains("PostRequest--33"));
}

// Unlike an error status, a broken connection brings no body to read an ip from, so the run ends
// at the lookup.
TEST_F(UploadTest, LookupServerThatClosesEarlyIsLoggedAndNothingIsUploaded) {
    engine::Log::Capture log;
    auto requests = upload(Reply::closeEarly());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_GE(errors(log).size(), 1u);
    EXPECT_FALSE(log.contains("PostRequest--33"));
}

TEST_F(UploadTest, FailedUploadIsLoggedAtErrorLevelAndNotRetried) {
    const std::vector<std::pair<const char*, Reply>> failures = {
        {"closes early", Reply::closeEarly()},
        {"server error", Reply::withStatus(500, "broken")},
        {"truncated", Reply::truncated(std::string(200, 'x'))},
    };
    for (auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        LocalHttpServer fresh;
        ASSERT_TRUE(UploadEndpoint::setBase("http://127.0.0.1:" + std::to_string(fresh.port())));
        fresh.on("/lookup", Reply::json(R"({"ip":"10.0.0.7"})"));
        fresh.on(kUploadPath, reply);
        engine::Log::Capture log;
        bridge->startEventUpload(fresh.url("/lookup"));
        ASSERT_TRUE(runUntilFinished());
        // Five further frames give a retry the chance to show itself; the count must stay at one
        // lookup and one upload.
        driver->step(5);
        EXPECT_EQ(fresh.requestCount(), 2u);
        EXPECT_EQ(errors(log).size(), 1u);
        // The upload's answer text is logged on success alone, so even the body of the 500 answer
        // does not appear.
        EXPECT_FALSE(log.contains("PostRequest---55"));
        EXPECT_EQ(log.count("Success Url"), 1u) << "the lookup's";
    }
}

TEST_F(UploadTest, RunAbandonedWithItsObjectReleasesTheRequestInFlight) {
    server.on("/lookup", Reply::hang());
    bridge->startEventUpload(server.url("/lookup"));
    // Waits until the request has really reached the server; destroying the node earlier could end
    // the run before there was a connection to release.
    ASSERT_TRUE(server.waitForRequests(1));
    driver->step();
    // Destroying the node ends the routine by the next frame, and the bridge pointer must not be
    // used from here on.
    bridge->node()->destroy();
    driver->step();
    EXPECT_EQ(engine().scheduler().routineCount(), 0u);
    EXPECT_TRUE(server.waitForAbandoned(1, 5s)) << "the lookup connection was closed by the client";
    driver->step(3);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(UploadTest, EachRunKeepsTheDeviceStringsItStartedWith) {
    supply("first", "ua-1", "model-1");
    // The queued reply is used up by the first lookup and later ones get the standing reply. The
    // 300 milliseconds keep the first run waiting while the strings change.
    server.queue("/lookup", Reply::slow(300ms, R"({"ip":"10.0.0.1"})"));
    server.on("/lookup", Reply::json(R"({"ip":"10.0.0.2"})"));
    server.on(kUploadPath, Reply::ok("ok"));
    bridge->startEventUpload(server.url("/lookup"));
    // The first lookup must have arrived before the second run starts, or the second could take
    // the slow reply and the two ips would swap.
    ASSERT_TRUE(server.waitForRequests(1));
    supply("second", "ua-2", "model-2");
    bridge->startEventUpload(server.url("/lookup"));
    ASSERT_TRUE(runUntilFinished());

    // A set, because the second run may overtake the slow first one and the order of arrival is
    // not fixed.
    std::set<std::string> uploads;
    for (auto& r : server.requests())
        if (r.path == kUploadPath)
            uploads.insert(r.query);
    EXPECT_EQ(uploads,
              (std::set<std::string>{
                  "event_type=1&idfa=first&ip=10.0.0.1&ua=ua-1&model=model-1&gameKey=Merrowquint_IOS",
                  "event_type=1&idfa=second&ip=10.0.0.2&ua=ua-2&model=model-2&gameKey=Merrowquint_IOS",
              }));
}

struct EndpointCase {
    const char* base;
    bool accepted;
};

TEST(UploadEndpointTest, OnlyHttpsOrLoopbackHttpIsAccepted) {
    const std::vector<EndpointCase> cases = {
        {"https://events.example.com", true},
        {"https://events.example.com:8443", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:1", true},
        {"http://[::1]:9000", true},
        {"http://events.example.com", false},
        {"http://10.0.0.7:80", false},
        {"ftp://events.example.com", false},
        {"https://events.example.com/path", false},
        {"https://user@events.example.com", false},
        {"https://events.example.com?x=1", false},
        {"https://", false},
        {"https://host:99999", false},
        {"https://host:", false},
        {"http://127.0.0.1.evil.com", false},
        {"https://bad host", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.base);
        // A refused base leaves the current one in place, so each case starts from the default;
        // otherwise the base accepted in an earlier case would show up in the check below.
        UploadEndpoint::reset();
        EXPECT_EQ(UploadEndpoint::setBase(c.base), c.accepted);
        EXPECT_EQ(UploadEndpoint::base(),
                  c.accepted ? std::string(c.base) : std::string("https://") + UploadEndpoint::kUploadHost);
    }
    UploadEndpoint::reset();
    EXPECT_EQ(UploadEndpoint::url("a=1"), std::string("https://") + UploadEndpoint::kUploadHost +
                                              "/openid/transform/uploadPlayerEventIos?a=1");
}

// The two limits are the only options the test changes; certificate checking and a non-zero cap on
// the response size must still be there afterwards.
TEST(UploadEndpointTest, TimeoutsCanBeShortenedButVerificationStaysOn) {
    UploadEndpoint::setTimeouts(100, 200);
    auto options = UploadEndpoint::requestOptions();
    EXPECT_EQ(options.connectTimeoutMs, 100);
    EXPECT_EQ(options.totalTimeoutMs, 200);
    EXPECT_TRUE(options.verifyTls);
    EXPECT_GT(options.maxResponseBytes, 0u);
    UploadEndpoint::reset();
    // Compared with a default-built options object and not a fixed number, so the test holds when
    // the engine's default changes.
    EXPECT_EQ(UploadEndpoint::requestOptions().totalTimeoutMs, engine::HttpOptions{}.totalTimeoutMs);
}

} // namespace
