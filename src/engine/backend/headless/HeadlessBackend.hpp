// HeadlessBackend: no window; input comes from the test, frames are stepped by the caller.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/render/DrawList.hpp"

#include <deque>

namespace engine {

class HeadlessBackend : public Backend {
public:
    void pollEvents(Input& input) override;
    void render(World& world, const ScreenFrame& frame, bool dirty) override;
    // A grey RGB texture of the rectangle's size (CaptureArea): there is no picture without a
    // renderer, but the callers' sizes and flows are the real ones.
    std::shared_ptr<Texture> capture(Rect pixels) override;

    // Events in surface pixels, as a window would send them.
    void queue(Input::Event e) { events_.push_back(e); }
    long framesDrawn() const { return framesDrawn_; }
    long dirtyFrames() const { return dirtyFrames_; }
    // What the last frame drawn shows, as the window's and the page's renderers get it.
    const DrawList& drawList() const { return list_; }

private:
    std::deque<Input::Event> events_;
    long framesDrawn_ = 0;
    long dirtyFrames_ = 0;
    DrawList list_;
    bool drawn_ = false;
};

} // namespace engine
