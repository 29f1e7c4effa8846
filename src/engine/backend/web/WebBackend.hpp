// WebBackend: the browser page's backend: its canvas, pointer and key events, and drawing.
#pragma once

#include "engine/backend/web/WebRenderer.hpp"
#include "engine/core/Engine.hpp"

#include <memory>

namespace engine {

// The canvas fills the page and has as many pixels as the page has device pixels (canvas.js
// follows the page's size and pixel ratio); the engine's screen is the canvas. One pointer is
// followed, the first finger or the mouse, as on a phone; Escape and the browser's back gesture
// are the back key. Frames come from the page (requestAnimationFrame) and a frame is drawn only
// when something on it changed, the canvas changed size, or a picture finished decoding.
class WebBackend : public Backend {
public:
    explicit WebBackend(WebRenderer::Fonts fonts);
    ~WebBackend() override;

    void pollEvents(Input& input) override;
    void render(World& world, const ScreenFrame& frame, bool dirty) override;
    std::shared_ptr<Texture> capture(Rect pixels) override;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    long framesDrawn() const { return framesDrawn_; }
    WebRenderer& renderer() { return renderer_; }

private:
    void readSize();

    WebRenderer renderer_;
    int width_ = 1, height_ = 1;
    int reportedWidth_ = 0, reportedHeight_ = 0;
    bool repaint_ = true;
    ScreenFrame frame_;
    World* world_ = nullptr; // the world last rendered
    long framesDrawn_ = 0;
};

} // namespace engine
