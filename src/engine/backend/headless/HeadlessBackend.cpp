// HeadlessBackend: injected input, counted frames, a neutral capture.
#include "engine/backend/headless/HeadlessBackend.hpp"

#include "engine/render/CaptureArea.hpp"

namespace engine {

// Stands in for a window: queued events are handed to the engine in arrival order until none are
// left, drawing only counts frames, and a capture yields a flat grey texture.
void HeadlessBackend::pollEvents(Input& input) {
    while (!events_.empty()) {
        input.queue(events_.front());
        events_.pop_front();
    }
}

void HeadlessBackend::render(World& world, const ScreenFrame& frame, bool dirty) {
    ++framesDrawn_;
    if (dirty)
        ++dirtyFrames_;
    // A frame that changed nothing shows what the last one did.
    if (dirty || !drawn_ || frame.width != list_.width() || frame.height != list_.height())
        list_.build(world, frame.width, frame.height);
    drawn_ = true;
}

std::shared_ptr<Texture> HeadlessBackend::capture(Rect pixels) {
    return CaptureArea::of(pixels).blank(128);
}

} // namespace engine
