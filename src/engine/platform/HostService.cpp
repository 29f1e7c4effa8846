// HostService: host frame work and the delivery of inbound messages by object and method name.
#include "engine/platform/HostService.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/Host.hpp"

#include <exception>

namespace engine {

HostService::HostService(Engine& engine) : engine_(engine) {
    hook_ = engine_.addHook(Phase::AfterInput, [this] { frame(); });
}

HostService::~HostService() {
    engine_.removeHook(hook_);
}

void HostService::frame() {
    currentHost().update(engine_.deltaTime());
    for (const HostMessage& message : HostInbox::drain())
        deliver(engine_.world(), message);
}

bool HostService::deliver(World& world, const HostMessage& message) {
    if (message.object != HostInbox::kBridgeObject) {
        Log::warning("Host message " + message.method + " for '" + message.object +
                     "' refused: the host talks to " + HostInbox::kBridgeObject + " only");
        return false;
    }
    Node* receiver = world.findRoot(message.object);
    if (!receiver) {
        Log::warning("Host message " + message.method + " for '" + message.object +
                     "' dropped: no such object");
        return false;
    }
    for (const auto& component : receiver->components()) {
        const MethodTable::Entry* entry = component->methods().find(message.method);
        if (!entry)
            continue;
        // The text comes from outside the game: a receiver that throws on it must not take the
        // frame (and the other messages) down with it.
        try {
            entry->invoke(*component, message.text);
        } catch (const std::exception& e) {
            Log::error("Host message " + message.method + " to '" + message.object + "' failed: " + e.what());
        }
        return true;
    }
    Log::warning("Host message " + message.method + " for '" + message.object +
                 "' dropped: no component there has that method");
    return false;
}

} // namespace engine
