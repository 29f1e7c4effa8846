// Host: the app around the game (on a phone, its activity). Outbound calls go by method name;
// inbound messages are queued from any thread and delivered on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct Texture;

// A picture handed to the host (a screenshot to share); the host reads it and keeps no hold on
// the game's copy beyond the call.
using HostPicture = std::shared_ptr<const Texture>;
using HostArg = std::variant<bool, int, std::string, HostPicture>;

class Host {
public:
    virtual ~Host() = default;
    // Calls a host method; false when the host has no such method (logged, never a crash).
    virtual bool call(const std::string& method, const std::vector<HostArg>& args) = 0;
    // Called once per frame on the main thread before inbound messages are delivered.
    virtual void update(float deltaSeconds) { (void)deltaSeconds; }
};

struct HostMessage {
    std::string object; // receiving node's name ("Nativebridge")
    std::string method; // method of a component on that node
    std::string text;   // its one argument
};

// The queue the host writes to; the engine delivers its messages in the frame's first phase to
// the root node of that name, calling the method by name on its first component that has it.
// The host talks to one object only, the bridge: a message for any other object (a screen's
// root, whose methods are the game's own buttons) is refused, and one for an unknown method is
// logged and dropped.
class HostInbox {
public:
    static constexpr const char* kBridgeObject = "Nativebridge";
    static void post(HostMessage message); // any thread
    static std::vector<HostMessage> drain();
};

// Records every call, for tests; answers true for every method.
class RecordingHost : public Host {
public:
    struct Call {
        std::string method;
        std::vector<HostArg> args;
    };
    bool call(const std::string& method, const std::vector<HostArg>& args) override;
    std::vector<Call> calls;
    std::vector<Call> callsOf(const std::string& method) const;
};

// The current host of the process; a RecordingHost until the app sets one. Setting null puts a
// fresh RecordingHost back. Main thread only.
Host& currentHost();
void setCurrentHost(std::unique_ptr<Host> host);

} // namespace engine

// The per-frame delivery of inbound messages; every file that talks to the host sees it.
#include "engine/platform/HostService.hpp"
