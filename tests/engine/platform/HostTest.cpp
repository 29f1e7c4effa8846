// Host link: inbound messages reach the named root's component on the main thread, in order, in
// the frame's first phase; strays are logged once and dropped.
#include "engine/platform/Host.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Time.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using engine::HostInbox;
using engine::HostMessage;

// Keeps what it heard, with the frame and thread it heard it in.
struct Heard {
    // note() fills these four fields by position, so their order here must match its braced list.
    std::string method;
    std::string text;
    long frame;
    std::thread::id thread;
};

// Stands in for a game component that the host talks to. The fixture puts two of them on the
// bridge, which shows whether a message goes to one receiver or to both.
class Listener : public engine::ComponentOf<Listener> {
public:
    static constexpr const char* kClassName = "Listener";

    void Callback_RewardAd() { note("Callback_RewardAd", {}); }
    void initUA(const std::string& text) { note("initUA", text); }
    // Throws out of the delivery itself, so a test can see what becomes of the messages queued
    // behind it.
    void Explode(const std::string&) { throw std::runtime_error("bad text"); }
    // Posts from inside a delivery and addresses its own root by name, so the reply comes back to
    // initUA() through the inbox rather than by a direct call.
    void Echo(const std::string& text) { HostInbox::post({node()->name(), "initUA", "echo " + text}); }
    // Stores how many messages had arrived when this update ran. A 1 after a single post means
    // delivery came before the update, a 0 that it came later.
    void update() override { updatesSeenWith.push_back(heard.size()); }

    // The strings are the names a message is matched against. The table is a function-local
    // static, so it is built on the first call and shared by both listeners, and it chains to the
    // base component's table.
    const engine::MethodTable& methods() const override {
        static const engine::MethodTable table{
            &Component::methods(),
            {engine::MethodTable::method<Listener>("Callback_RewardAd", &Listener::Callback_RewardAd),
             engine::MethodTable::method<Listener>("initUA", &Listener::initUA),
             engine::MethodTable::method<Listener>("Explode", &Listener::Explode),
             engine::MethodTable::method<Listener>("Echo", &Listener::Echo)}};
        return table;
    }

    std::vector<Heard> heard;
    std::vector<size_t> updatesSeenWith; // messages heard by the time of each update

private:
    // The frame and thread are read here, during the call, because a test looking at them
    // afterwards would see its own.
    void note(const std::string& method, const std::string& text) {
        heard.push_back({method, text, engine::Time::frameCount(), std::this_thread::get_id()});
    }
};

// A component with no host methods at all, placed first so that delivery must look past it.
class Bystander : public engine::ComponentOf<Bystander> {
public:
    // With no methods() of its own, this class offers none of the names the tests post.
    static constexpr const char* kClassName = "Bystander";
};

// Builds a bridge root holding a Bystander and two Listeners in that order, so the first listener
// is the second component on the node but the first that has the methods.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The inbox is reached through static calls and outlives a single test, so leftovers are
        // cleared before the new world can receive them.
        HostInbox::drain();
        auto recording = std::make_unique<engine::RecordingHost>();
        // The raw pointer is taken before the move, since ownership passes to the engine on the
        // next line. It stays usable only while this host is the current one.
        host = recording.get();
        engine::setCurrentHost(std::move(recording));
        // The result is not needed. The service is asked for here so that it is in place before a
        // test runs its first frame.
        driver.engine().service<engine::HostService>();
        bridge = driver.world().createRoot("Nativebridge");
        bridge->addComponent<Bystander>();
        first = bridge->addComponent<Listener>();
        second = bridge->addComponent<Listener>();
    }
    void TearDown() override {
        HostInbox::drain();
        // Passing null puts a new recording host in place, so a host installed by one test does
        // not carry over to the next.
        engine::setCurrentHost(nullptr);
    }

    engine::TestDriver driver;
    engine::RecordingHost* host = nullptr;
    engine::Node* bridge = nullptr;
    Listener* first = nullptr;
    Listener* second = nullptr;
};

TEST_F(HostTest, MessageReachesFirstComponentWithTheMethodBeforeUpdates) {
    // One frame runs before the post, so the checks below compare two consecutive frames of an
    // engine that is already running.
    driver.step();
    HostInbox::post({"Nativebridge", "initUA", "Mozilla/5.0 (Linux)"});
    long frameBefore = driver.engine().frameCount();
    // Drops the entry left by the first step, so that exactly one update is recorded for the frame
    // under test.
    first->updatesSeenWith.clear();

    driver.step();

    ASSERT_EQ(first->heard.size(), 1u);
    EXPECT_EQ(first->heard[0].text, "Mozilla/5.0 (Linux)");
    EXPECT_EQ(first->heard[0].frame, frameBefore + 1);
    EXPECT_TRUE(second->heard.empty());
    // Delivered in the frame's first phase: the same frame's update already sees it.
    ASSERT_EQ(first->updatesSeenWith.size(), 1u);
    EXPECT_EQ(first->updatesSeenWith[0], 1u);
}

TEST_F(HostTest, MessagesKeepTheirOrder) {
    HostInbox::post({"Nativebridge", "initUA", "one"});
    // Callback_RewardAd() takes no argument, so this text is dropped and the listener notes an
    // empty one. That is why the check below looks at the method name instead.
    HostInbox::post({"Nativebridge", "Callback_RewardAd", "ignored"});
    HostInbox::post({"Nativebridge", "initUA", "three"});
    driver.step();

    ASSERT_EQ(first->heard.size(), 3u);
    EXPECT_EQ(first->heard[0].text, "one");
    EXPECT_EQ(first->heard[1].method, "Callback_RewardAd");
    EXPECT_EQ(first->heard[2].text, "three");
}

TEST_F(HostTest, MessagesFromAnotherThreadAreDeliveredOnTheMainThread) {
    std::thread poster([] {
        for (int i = 0; i < 20; ++i)
            HostInbox::post({"Nativebridge", "initUA", std::to_string(i)});
    });
    // Joining before the step means the twenty posts are in the inbox when the frame begins, so a
    // single step must deliver the whole batch.
    poster.join();
    driver.step();

    ASSERT_EQ(first->heard.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(first->heard[static_cast<size_t>(i)].text, std::to_string(i));
        // The test body calls step() itself, so its own thread is the main thread here.
        EXPECT_EQ(first->heard[static_cast<size_t>(i)].thread, std::this_thread::get_id());
    }
}

TEST_F(HostTest, StrayMessagesAreLoggedOnceAndDropped) {
    struct Case {
        HostMessage message;
        const char* logged;
    };
    const Case cases[] = {
        {{"NoSuchObject", "initUA", "x"}, "NoSuchObject"},
        {{"Nativebridge", "NoSuchMethod", "x"}, "NoSuchMethod"},
        {{"nativebridge", "initUA", "x"}, "nativebridge"}, // names are exact, letter case included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.object + "." + c.message.method);
        engine::Log::Capture log;
        HostInbox::post(c.message);
        // A valid message queued behind the stray shows that dropping one does not end the
        // delivery.
        HostInbox::post({"Nativebridge", "initUA", "after"});
        // The listener is shared by the three cases, so what it heard in the previous one has to
        // go before the count below.
        first->heard.clear();
        driver.step();

        EXPECT_EQ(log.count(c.logged), 1u);
        ASSERT_EQ(first->heard.size(), 1u); // the next message still arrives
        EXPECT_EQ(first->heard[0].text, "after");
        driver.step();
        EXPECT_EQ(log.count(c.logged), 1u); // and the stray is gone, not retried
    }
}

TEST_F(HostTest, OnlyTheBridgeReceives) {
    // Other roots have methods too (a screen's buttons): the host must not reach them.
    engine::Node* canvas = driver.world().createRoot("Canvas");
    // This listener has the same methods as the bridge's, so a refusal can only come from the
    // root's name.
    auto* screen = canvas->addComponent<Listener>();
    engine::Log::Capture log;

    HostInbox::post({"Canvas", "initUA", "x"});
    HostInbox::post({"Canvas", "Callback_RewardAd", ""});
    driver.step();

    EXPECT_TRUE(screen->heard.empty());
    EXPECT_TRUE(first->heard.empty());
    // Two posts give two log lines: the refusal is logged per message, not once per root.
    EXPECT_EQ(log.count("'Canvas' refused"), 2u);
}

TEST_F(HostTest, OnlyRootNodesReceive) {
    engine::Node* canvas = driver.world().createRoot("Canvas");
    engine::Node* nested = canvas->createChild("Inner");
    // The child has a matching method, so the message is lost because of where the node sits, not
    // for want of a receiver.
    auto* inner = nested->addComponent<Listener>();
    engine::Log::Capture log;

    HostInbox::post({"Inner", "initUA", "x"});
    driver.step();

    EXPECT_TRUE(inner->heard.empty());
    EXPECT_EQ(log.count("Inner"), 1u);
}

TEST_F(HostTest, MessagePostedWhileDeliveringWaitsForTheNextFrame) {
    // The first step delivers "ping" to Echo(), which posts "echo ping". The second step delivers
    // that to initUA(). Were new posts handled in the same pass, a receiver that answers itself
    // could keep a frame from ending.
    HostInbox::post({"Nativebridge", "Echo", "ping"});
    driver.step();
    EXPECT_TRUE(first->heard.empty());

    driver.step();
    ASSERT_EQ(first->heard.size(), 1u);
    EXPECT_EQ(first->heard[0].text, "echo ping");
}

TEST_F(HostTest, ReceiverThatThrowsIsLoggedAndTheRestStillArrive) {
    engine::Log::Capture log;
    HostInbox::post({"Nativebridge", "Explode", "x"});
    HostInbox::post({"Nativebridge", "initUA", "still here"});
    driver.step();

    EXPECT_EQ(log.count("bad text"), 1u);
    ASSERT_EQ(first->heard.size(), 1u);
    EXPECT_EQ(first->heard[0].text, "still here");
}

// A host that answers during its own frame step, as the desktop host's timers do.
class AnsweringHost : public engine::Host {
public:
    // Only this method name arms the answer. A call with another name sets the flag back to false.
    bool call(const std::string& method, const std::vector<engine::HostArg>&) override {
        pending = method == "showRewardedVideoAd";
        return true;
    }
    void update(float deltaSeconds) override {
        deltas.push_back(deltaSeconds);
        if (pending) {
            // Cleared before posting, so one call gives one answer however many frames follow.
            pending = false;
            HostInbox::post({"Nativebridge", "Callback_RewardAd", ""});
        }
    }
    bool pending = false;
    std::vector<float> deltas;
};

TEST_F(HostTest, HostStepsEveryFrameAndItsAnswersArriveInThatFrame) {
    auto owned = std::make_unique<AnsweringHost>();
    AnsweringHost* answering = owned.get();
    // This replaces the fixture's recording host, so the host pointer must not be used in the rest
    // of this test.
    engine::setCurrentHost(std::move(owned));
    // A quarter is exact in binary, so the deltas can be compared for equality without a
    // tolerance.
    driver.setFrameTime(0.25f);

    driver.step(2);
    EXPECT_EQ(answering->deltas, (std::vector<float>{0.25f, 0.25f}));

    engine::currentHost().call("showRewardedVideoAd", {});
    // One step is enough because the host's update() runs ahead of the inbox delivery in the same
    // frame. In the opposite order the answer would be heard a frame later.
    driver.step();
    ASSERT_EQ(first->heard.size(), 1u);
    EXPECT_EQ(first->heard[0].method, "Callback_RewardAd");
}

TEST_F(HostTest, RecordingHostKeepsEveryCallWithItsArguments) {
    engine::currentHost().call("showBannerAd", {true});
    // The string is built explicitly so the argument holds a std::string, which std::get below
    // asks for by type.
    engine::currentHost().call("TJ_Event", {std::string("Easy_hint-0"), 1});
    engine::currentHost().call("showBannerAd", {false});

    ASSERT_EQ(host->calls.size(), 3u);
    // callsOf() picks out one method's calls in the order they were made, so the event call
    // between the two banner calls does not show up here.
    auto banners = host->callsOf("showBannerAd");
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(std::get<bool>(banners[0].args[0]), true);
    EXPECT_EQ(std::get<bool>(banners[1].args[0]), false);
    auto events = host->callsOf("TJ_Event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(events[0].args[0]), "Easy_hint-0");
    EXPECT_EQ(std::get<int>(events[0].args[1]), 1);
}

TEST_F(HostTest, SettingNoHostPutsARecordingHostBack) {
    engine::setCurrentHost(nullptr);
    // The cast gives null for another kind of host, so the assertion checks the type as well as
    // the replacement.
    auto* fresh = dynamic_cast<engine::RecordingHost*>(&engine::currentHost());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->calls.empty());
    EXPECT_TRUE(engine::currentHost().call("anything", {}));
}

} // namespace
