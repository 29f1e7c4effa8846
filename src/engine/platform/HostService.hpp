// HostService: the per-frame step of the host link, run in the frame's first phase.
#pragma once

#include "engine/core/Engine.hpp"

#include <string>

namespace engine {

struct HostMessage;

// Once per frame, right after input: lets the current host do its own frame work, then hands
// every queued inbound message to its receiver. A message goes to the bridge (the root node of
// the world named HostInbox::kBridgeObject), and there to the first component whose method
// table has its method; one addressed to any other object is refused with a log line.
// Messages posted while delivering (or by another thread meanwhile) wait for the next frame.
// Created by the app and the test driver: Engine::get().service<HostService>().
class HostService : public Service {
public:
    explicit HostService(Engine& engine);
    ~HostService() override;
    HostService(const HostService&) = delete;
    HostService& operator=(const HostService&) = delete;

    // Delivers one message now; false (and one log line) when nothing can receive it.
    static bool deliver(World& world, const HostMessage& message);

private:
    void frame();

    Engine& engine_;
    int hook_ = 0;
};

} // namespace engine
