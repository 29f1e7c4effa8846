// WebBackend: events handed over by canvas.js, canvas size, frames drawn and read back.
#include "engine/backend/web/WebBackend.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/World.hpp"
#include "engine/render/CaptureArea.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

EM_JS(void, web_canvas_size, (int* size), {
    const s = Module.gameCanvas.size();
    HEAP32[size >> 2] = s.width;
    HEAP32[(size >> 2) + 1] = s.height;
});
// Events as (kind, x, y) in canvas pixels from the top left: 0 press, 1 move, 2 release, 3 back.
EM_JS(int, web_input_take, (float* events, int capacity),
      { return Module.gameInput.take(HEAPF32.subarray(events >> 2, (events >> 2) + capacity * 3)); });
// Copies canvas pixels (from the top left) as RGB rows into `out`; false when it cannot.
EM_JS(int, web_canvas_read, (int x, int y, int width, int height, unsigned char* out), {
    return Module.gameCanvas.read(x, y, width, height, HEAPU8.subarray(out, out + width * height * 3)) ? 1
                                                                                                       : 0;
});

} // namespace

WebBackend::WebBackend(WebRenderer::Fonts fonts) : renderer_(std::move(fonts)) {
    // Beside the game's frame (a landscape or a wide window) the page shows the table.
    renderer_.clearColor = Color::rgba8(0xf4, 0xec, 0xdc);
    readSize();
}

WebBackend::~WebBackend() = default;

void WebBackend::readSize() {
    int size[2] = {1, 1};
    web_canvas_size(size);
    if (size[0] != width_ || size[1] != height_)
        repaint_ = true;
    width_ = std::max(size[0], 1);
    height_ = std::max(size[1], 1);
}

void WebBackend::pollEvents(Input& input) {
    float events[3 * 64];
    for (;;) {
        const int n = web_input_take(events, 64);
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(events[i * 3]);
            const Vec2 at{events[i * 3 + 1], static_cast<float>(height_) - events[i * 3 + 2]};
            switch (kind) {
            case 0:
                input.queue({Input::EventKind::PointerDown, at});
                break;
            case 1:
                input.queue({Input::EventKind::PointerMove, at});
                break;
            case 2:
                input.queue({Input::EventKind::PointerUp, at});
                break;
            case 3:
                input.queue({Input::EventKind::Back, {}});
                break;
            default:
                break;
            }
        }
        if (n < 64)
            break;
    }
    readSize();
    if (width_ != reportedWidth_ || height_ != reportedHeight_) {
        reportedWidth_ = width_;
        reportedHeight_ = height_;
        if (Engine::exists())
            Engine::get().setWindowSize(width_, height_);
    }
}

void WebBackend::render(World& world, const ScreenFrame& frame, bool dirty) {
    if (!(frame == frame_))
        repaint_ = true;
    frame_ = frame;
    world_ = &world;
    if (!dirty && !repaint_ && !renderer_.wantsRedraw())
        return;
    repaint_ = false;
    renderer_.draw(world, frame);
    ++framesDrawn_;
}

std::shared_ptr<Texture> WebBackend::capture(Rect pixels) {
    const CaptureArea area = CaptureArea::of(pixels);
    std::shared_ptr<Texture> out = area.blank();
    if (!out)
        return nullptr;
    const int x = area.x, y = area.y, w = area.width, h = area.height;
    // The game's own picture: what the host shows over it (an ad, a video) is drawn away for the
    // read and back after it.
    const bool hostShown = world_ && world_->hostLayerShown();
    if (hostShown)
        renderer_.draw(*world_, frame_, true);
    // y counts up from the bottom here and down on the canvas; canvas.js leaves outside parts black.
    // Frame pixels to canvas pixels.
    const bool read =
        web_canvas_read(x + frame_.x, frame_.windowHeight - (frame_.y + y + h), w, h, out->pixels.data());
    if (hostShown)
        renderer_.draw(*world_, frame_);
    return read ? out : nullptr;
}

} // namespace engine
