// SdlInput: turns SDL's mouse, touch and key events into the engine's primary pointer and back key.
#pragma once

#include "engine/core/Input.hpp"

#include <SDL_events.h>

#include <vector>

namespace engine {

// Mouse and touch both drive the one pointer: whichever presses first owns it until it lets go,
// and the other is ignored meanwhile (so SDL's mouse events made up from touches, and touches
// made up from the mouse, never double a press). Positions become drawable pixels with the
// origin at the bottom left, which differs from window coordinates on high-density screens.
// Escape and the Android back key are the back key. The wheel, and a touchpad's two-finger
// scroll, turn where the mouse is.
class SdlInput {
public:
    struct Metrics {
        int windowWidth = 1, windowHeight = 1; // window coordinates, as mouse events give them
        int pixelWidth = 1, pixelHeight = 1;   // the drawable
    };

    // Appends what an SDL event means to `out`; consecutive moves are folded into one.
    void handle(const SDL_Event& event, const Metrics& metrics, std::vector<Input::Event>& out);
    // The window lost the pointer (focus gone, window hidden): a press in progress is let go
    // where it was last seen, so nothing stays held.
    void cancel(std::vector<Input::Event>& out);
    bool pressed() const { return source_ != Source::None; }

    static Vec2 mouseToPixels(int x, int y, const Metrics& metrics);
    static Vec2 touchToPixels(float x, float y, const Metrics& metrics);

private:
    enum class Source { None, Mouse, Touch };
    static void push(std::vector<Input::Event>& out, Input::EventKind kind, Vec2 position);

    Source source_ = Source::None;
    SDL_FingerID finger_ = 0;
    Vec2 last_{0.f};
};

} // namespace engine
