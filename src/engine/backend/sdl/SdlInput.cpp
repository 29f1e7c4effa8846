// SdlInput: event translation and the ownership of the primary pointer.
#include "engine/backend/sdl/SdlInput.hpp"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

namespace engine {

// Translates SDL events into pointer, scroll and back events, appended to the caller's list in
// arrival order. Presses, moves and releases pass through handle(), which checks them against
// source_, the device holding the current press, then converts the position and hands it to
// push(). last_ keeps the latest accepted pointer position, which the back key reports and
// cancel() releases at. Mouse conversion divides by the window size, so the metrics must not hold
// a zero there.
Vec2 SdlInput::mouseToPixels(int x, int y, const Metrics& m) {
    // The centre of the window point, scaled to the drawable, measured from the bottom.
    const float sx = static_cast<float>(m.pixelWidth) / static_cast<float>(m.windowWidth);
    const float sy = static_cast<float>(m.pixelHeight) / static_cast<float>(m.windowHeight);
    // With a window 800 high on a drawable 1600 high, y = 0 gives 799.5 * 2 = 1599 and y = 799
    // gives 0.5 * 2 = 1.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(m.windowHeight - y) - 0.5f) * sy};
}

Vec2 SdlInput::touchToPixels(float x, float y, const Metrics& m) {
    // Touch positions are fractions of the window.
    return {x * static_cast<float>(m.pixelWidth), (1.f - y) * static_cast<float>(m.pixelHeight)};
}

void SdlInput::push(std::vector<Input::Event>& out, Input::EventKind kind, Vec2 position) {
    // Only the newest entry is folded into, so a move never slips past a press, release or scroll:
    // down, move, move becomes down and one move at the last place.
    if (kind == Input::EventKind::PointerMove && !out.empty() &&
        out.back().kind == Input::EventKind::PointerMove) {
        out.back().position = position;
        return;
    }
    out.push_back({kind, position});
}

void SdlInput::handle(const SDL_Event& e, const Metrics& m, std::vector<Input::Event>& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            source_ != Source::None)
            return;
        source_ = Source::Mouse;
        last_ = mouseToPixels(e.button.x, e.button.y, m);
        push(out, Input::EventKind::PointerDown, last_);
        return;
    case SDL_MOUSEBUTTONUP:
        // After cancel() source_ is None, so the button's real release is dropped here and the
        // press doesn't end twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
            source_ != Source::Mouse)
            return;
        source_ = Source::None;
        last_ = mouseToPixels(e.button.x, e.button.y, m);
        push(out, Input::EventKind::PointerUp, last_);
        return;
    case SDL_MOUSEMOTION:
        // Moves count with no button held too; only a finger's press shuts the mouse out.
        if (e.motion.which == SDL_TOUCH_MOUSEID || source_ == Source::Touch)
            return;
        last_ = mouseToPixels(e.motion.x, e.motion.y, m);
        push(out, Input::EventKind::PointerMove, last_);
        return;
    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || source_ != Source::None)
            return;
        source_ = Source::Touch;
        finger_ = e.tfinger.fingerId;
        last_ = touchToPixels(e.tfinger.x, e.tfinger.y, m);
        push(out, Input::EventKind::PointerDown, last_);
        return;
    case SDL_FINGERMOTION:
        // finger_ keeps its old id after a release, so it means something only while source_ is
        // Touch.
        if (source_ != Source::Touch || e.tfinger.fingerId != finger_ ||
            e.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return;
        last_ = touchToPixels(e.tfinger.x, e.tfinger.y, m);
        push(out, Input::EventKind::PointerMove, last_);
        return;
    case SDL_FINGERUP:
        if (source_ != Source::Touch || e.tfinger.fingerId != finger_ ||
            e.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return;
        // A second finger still down doesn't inherit the press; the next one needs a new
        // finger-down event.
        source_ = Source::None;
        last_ = touchToPixels(e.tfinger.x, e.tfinger.y, m);
        push(out, Input::EventKind::PointerUp, last_);
        return;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            return;
        // Touchpads give fractions of a notch; consecutive turns at one place add up.
        const Vec2 at = mouseToPixels(e.wheel.mouseX, e.wheel.mouseY, m),
                   turn{e.wheel.preciseX, e.wheel.preciseY};
        if (!out.empty() && out.back().kind == Input::EventKind::Scroll && out.back().position == at)
            out.back().scroll += turn;
        else
            out.push_back({Input::EventKind::Scroll, at, turn});
        return;
    }
    case SDL_KEYDOWN:
        // A held key repeats with a nonzero count, so one press gives one Back.
        if (e.key.repeat == 0 && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            out.push_back({Input::EventKind::Back, last_});
        return;
    case SDL_WINDOWEVENT:
        // Several of these may come for one change; the first ends the press and cancel() ignores
        // the rest.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            cancel(out);
        return;
    default:
        return;
    }
}

void SdlInput::cancel(std::vector<Input::Event>& out) {
    if (source_ == Source::None)
        return;
    source_ = Source::None;
    push(out, Input::EventKind::PointerUp, last_);
}

} // namespace engine
