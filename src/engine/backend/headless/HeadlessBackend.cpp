// HeadlessBackend: injected input, counted frames, a neutral capture.
#include "engine/backend/headless/HeadlessBackend.hpp"

#include "engine/core/Assets.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Stands in for a window: queued events are handed to the engine in arrival order until none are
// left, drawing only counts frames, and a capture yields a flat grey texture.
void HeadlessBackend::pollEvents(Input& input) {
    while (!events_.empty()) {
        input.queue(events_.front());
        events_.pop_front();
    }
}

void HeadlessBackend::render(World&, const ScreenFrame&, bool dirty) {
    ++framesDrawn_;
    if (dirty)
        ++dirtyFrames_;
}

std::shared_ptr<Texture> HeadlessBackend::capture(Rect pixels) {
    int w = static_cast<int>(std::lround(pixels.width));
    int h = static_cast<int>(std::lround(pixels.height));
    // Sides are rounded first, so a width of 0.4 becomes 0 and gives null, the failed capture
    // callers must handle.
    if (w <= 0 || h <= 0)
        return nullptr;
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    tex->format = Texture::Format::RGB24;
    // The cast makes the product size_t, avoiding int overflow on large sizes.
    tex->pixels.assign(static_cast<size_t>(w) * h * 3, 128);
    tex->version = 1;
    return tex;
}

} // namespace engine
