// Host: the inbound queue, the recording host and the process's current host.
#include "engine/platform/Host.hpp"

#include "engine/core/Engine.hpp"

#include <deque>

namespace engine {

namespace {

std::mutex gInboxMutex;
// Never destroyed: the world's teardown may still call the host or drain the inbox, also when
// an engine kept in a static ends after function statics would have been destroyed.
std::deque<HostMessage>& inbox() {
    static auto* queue = new std::deque<HostMessage>();
    return *queue;
}

std::unique_ptr<Host>& hostSlot() {
    static auto* host = new std::unique_ptr<Host>(std::make_unique<RecordingHost>());
    return *host;
}

} // namespace

void HostInbox::post(HostMessage message) {
    {
        // The inner block releases the lock before the engine is woken.
        std::lock_guard lock(gInboxMutex);
        inbox().push_back(std::move(message));
    }
    Engine::wake(); // delivered in the next frame, also when the program sleeps
}

std::vector<HostMessage> HostInbox::drain() {
    std::lock_guard lock(gInboxMutex);
    // The messages are moved out, which leaves hollow elements behind, hence the clear below.
    // Anything posted after the lock is released waits for the next drain.
    std::vector<HostMessage> out(std::make_move_iterator(inbox().begin()),
                                 std::make_move_iterator(inbox().end()));
    inbox().clear();
    return out;
}

bool RecordingHost::call(const std::string& method, const std::vector<HostArg>& args) {
    // The arguments are copied, so a recorded picture keeps its texture alive as long as the
    // record exists.
    calls.push_back({method, args});
    return true;
}

std::vector<RecordingHost::Call> RecordingHost::callsOf(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.method == method)
            out.push_back(c);
    return out;
}

Host& currentHost() {
    return *hostSlot();
}

void setCurrentHost(std::unique_ptr<Host> host) {
    hostSlot() = host ? std::move(host) : std::make_unique<RecordingHost>();
}

} // namespace engine
