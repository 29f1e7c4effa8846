// Input: the primary pointer and the back key as the game sees them in the current frame.
#pragma once

#include "engine/core/Types.hpp"

#include <deque>

namespace engine {

// Positions are screen pixels with the origin at the bottom left. Backends queue raw events;
// the engine folds them into the frame's state at the start of each frame.
class Input {
public:
    enum class EventKind { PointerDown, PointerMove, PointerUp, Back };
    struct Event {
        EventKind kind;
        Vec2 position{0.f};
    };

    static bool pointerDown();     // pressed in this frame
    static bool pointerHeld();     // down now
    static bool pointerUp();       // released in this frame
    static Vec2 pointerPosition(); // last known position
    static bool backPressed();     // back key in this frame

    // --- used by backends and the engine ---
    void queue(Event e) { pending_.push_back(e); }
    void beginFrame();

    bool down = false, held = false, up = false, back = false;
    Vec2 position{0.f};

private:
    std::deque<Event> pending_;
    bool releaseQueued_ = false;
};

} // namespace engine
