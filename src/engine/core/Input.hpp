// Input: the primary pointer, the scroll wheel and the back key as the game sees them in the
// current frame.
#pragma once

#include "engine/core/ScreenFrame.hpp"
#include "engine/core/Types.hpp"

#include <deque>

namespace engine {

// Positions are screen pixels with the origin at the bottom left. Backends queue raw events in
// surface pixels (the whole window); the engine folds them into the frame's state at the start of
// each frame, measured from the game's frame (see ScreenFrame). A press outside the frame is
// dropped, and so is the rest of that press; a press that started inside stays inside: while the
// pointer is held, positions past the frame's edges are held at the edge, as a finger is at the
// edge of a phone's screen.
class Input {
public:
    enum class EventKind { PointerDown, PointerMove, PointerUp, Back, Scroll };
    struct Event {
        EventKind kind;
        Vec2 position{0.f};
        // Scroll: wheel notches (fractions from a touchpad); x to the right, y away from the
        // player, as the system reports them (natural scrolling already applied).
        Vec2 scroll{0.f};
    };

    static bool pointerDown();     // pressed in this frame
    static bool pointerHeld();     // down now
    static bool pointerUp();       // released in this frame
    static Vec2 pointerPosition(); // last known position
    static bool backPressed();     // back key in this frame

    // --- used by backends and the engine ---
    void queue(Event e) { pending_.push_back(e); }
    void beginFrame(const ScreenFrame& frame);
    bool hasPending() const { return !pending_.empty(); }

    bool down = false, held = false, up = false, back = false;
    Vec2 position{0.f};
    // The wheel this frame: notches summed, and where the pointer was (frame pixels).
    Vec2 scroll{0.f};
    Vec2 scrollPosition{0.f};

private:
    std::deque<Event> pending_;
    // Where the pointer last was on the surface, and the frame then: a window resized under a
    // held pointer leaves the finger where it was on the surface, which is elsewhere in the frame.
    Vec2 surfacePosition_{0.f};
    ScreenFrame lastFrame_;
};

} // namespace engine
