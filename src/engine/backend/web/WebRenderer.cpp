// WebRenderer: the draw list as the numbers canvas.js draws.
#include "engine/backend/web/WebRenderer.hpp"

#include "engine/core/Assets.hpp"
#include "engine/render/LightSweep.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The commands canvas.js understands; each is its code and a fixed list of numbers, except the
// sweep, whose quads follow it.
enum Op { kClear = 1, kClip, kNoClip, kFill, kPicture, kText, kSweep };

// True when a picture was missing from the frame (not decoded yet).
EM_JS(int, web_canvas_draw, (const float* commands, int count, const char* strings),
      { return Module.gameCanvas.draw(HEAPF32.subarray(commands >> 2, (commands >> 2) + count), strings); });
EM_JS(int, web_image_from_pixels, (const void* pixels, int width, int height, int bytesPerPixel), {
    return Module.gameImages.fromPixels(HEAPU8.subarray(pixels, pixels + width * height * bytesPerPixel),
                                        width, height, bytesPerPixel);
});
EM_JS(void, web_image_release_uploaded, (int id), { Module.gameImages.release(id); });

// Where a sweep's profile changes slope, as fractions of its width: between these its brightness
// is linear, which a canvas gradient reproduces exactly.
constexpr float kSweepStops[7] = {0.f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 1.f};

} // namespace

WebRenderer::WebRenderer(Fonts fonts) : fonts_(std::move(fonts)) {}

WebRenderer::~WebRenderer() {
    for (auto& [key, u] : uploaded_)
        web_image_release_uploaded(u.picture);
}

void WebRenderer::push(std::initializer_list<float> values) {
    commands_list_.insert(commands_list_.end(), values);
}

void WebRenderer::pushTransform(const Affine& m, const Rect& l) {
    // The rectangle's own space with y down, its top left corner at the origin.
    float a = m.a, b = m.b, c = -m.c, d = -m.d;
    float e = m.a * l.x + m.c * (l.y + l.height) + m.tx;
    float f = m.b * l.x + m.d * (l.y + l.height) + m.ty;
    float w = l.width, h = l.height;
    if (m.axisAligned()) {
        // Upright: on whole pixels, so that the slices of a picture meet without seams.
        const float x0 = std::round(e), y0 = std::round(f);
        const float x1 = std::round(e + a * w), y1 = std::round(f + d * h);
        a = 1.f, b = 0.f, c = 0.f, d = 1.f, e = x0, f = y0, w = x1 - x0, h = y1 - y0;
    }
    push({a, b, c, d, e, f, w, h});
}

int WebRenderer::picture(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return 0;
    if (texture->platformImage)
        return texture->platformImage;
    if (texture->pixels.size() <
        static_cast<size_t>(texture->width) * texture->height * texture->bytesPerPixel())
        return 0;
    Uploaded& u = uploaded_[texture.get()];
    if (u.picture && (u.texture.lock() != texture || u.version != texture->version)) {
        web_image_release_uploaded(u.picture);
        u.picture = 0;
    }
    if (!u.picture) {
        u.picture = web_image_from_pixels(texture->pixels.data(), texture->width, texture->height,
                                          texture->bytesPerPixel());
        u.texture = texture;
        u.version = texture->version;
    }
    return u.picture;
}

void WebRenderer::draw(World& world, const ScreenFrame& frame, bool forCapture) {
    commands_list_.clear();
    strings_.clear();
    width_ = std::max(frame.width, 1);
    height_ = std::max(frame.height, 1);
    offsetX_ = static_cast<float>(frame.x);
    offsetY_ = static_cast<float>(frame.windowHeight - frame.y - frame.height);
    list_.build(world, width_, height_, forCapture);
    push({kClear, clearColor.r, clearColor.g, clearColor.b, clearColor.a});
    lastPicture_ = 0;
    for (const DrawCommand& c : list_.commands())
        execute(c);

    commands_ = static_cast<long>(commands_list_.size());
    strings_.push_back('\0');
    wantsRedraw_ = web_canvas_draw(commands_list_.data(), static_cast<int>(commands_list_.size()),
                                   strings_.c_str()) != 0;
    list_.letGoOfTextures();
    // Pictures handed over for textures that are gone.
    std::erase_if(uploaded_, [](auto& entry) {
        if (!entry.second.texture.expired())
            return false;
        web_image_release_uploaded(entry.second.picture);
        return true;
    });
}

void WebRenderer::execute(const DrawCommand& c) {
    // The list's frame pixels lie at the frame's place on the canvas.
    Affine m = c.m;
    m.tx += offsetX_;
    m.ty += offsetY_;
    switch (c.kind) {
    case DrawCommand::Kind::Clip:
        push({kClip, c.pixels.x + offsetX_, c.pixels.y + offsetY_, c.pixels.width, c.pixels.height});
        break;
    case DrawCommand::Kind::NoClip:
        push({kNoClip});
        break;
    case DrawCommand::Kind::Fill:
        push({kFill});
        pushTransform(m, c.local);
        push({c.color.r, c.color.g, c.color.b, c.alpha});
        break;
    case DrawCommand::Kind::Picture:
        drawPicture(c, m);
        break;
    case DrawCommand::Kind::Text:
        drawText(c, m);
        break;
    case DrawCommand::Kind::Sweep:
        drawSweep(c, m);
        break;
    }
}

void WebRenderer::drawPicture(const DrawCommand& c, const Affine& m) {
    lastPicture_ = picture(c.texture);
    if (!lastPicture_)
        return;
    const DrawQuad* quads = list_.quads(c);
    for (int i = 0; i < c.quadCount; ++i) {
        const Rect& s = quads[i].source;
        push({kPicture, static_cast<float>(lastPicture_)});
        pushTransform(m, quads[i].local);
        push({s.x, s.y, s.width, s.height, c.color.r, c.color.g, c.color.b, c.alpha, c.pixelWidth});
    }
}

void WebRenderer::drawSweep(const DrawCommand& c, const Affine& m) {
    const int pic = c.texture ? lastPicture_ : 0;
    if (c.texture && !pic)
        return; // its picture is not in yet
    const Rect frame = c.local;
    if (frame.width <= 0.f || frame.height <= 0.f)
        return;
    const float position = c.position, alpha = c.alpha;
    // The band runs along the sweep coordinate, 0 at the frame's lower left corner and 1 at its
    // upper right; in the frame's own space (y down) its gradient points along g.
    const float k = 1.f + LightSweep::kTilt;
    const Vec2 g{1.f / (frame.width * k), -LightSweep::kTilt / (frame.height * k)};
    const float g2 = g.x * g.x + g.y * g.y;
    const float centre = -LightSweep::kHalfWidth + position * (1.f + 2.f * LightSweep::kHalfWidth);
    const float from = centre - LightSweep::kHalfWidth, to = centre + LightSweep::kHalfWidth;
    const Vec2 lowerLeft{0.f, frame.height};
    const Vec2 p0 = lowerLeft + g * (from / g2), p1 = lowerLeft + g * (to / g2);
    push({kSweep});
    pushTransform(m, frame);
    // pushTransform may have snapped the frame to whole pixels: the gradient goes in its units.
    const float sx = commands_list_[commands_list_.size() - 2] / frame.width;
    const float sy = commands_list_[commands_list_.size() - 1] / frame.height;
    const bool snapped = m.axisAligned();
    const float ux = snapped ? sx : 1.f, uy = snapped ? sy : 1.f;
    push({p0.x * ux, p0.y * uy, p1.x * ux, p1.y * uy});
    for (float t : kSweepStops) {
        // A point of the band at this fraction of its width, in the node's space.
        const float d = from + t * (to - from);
        const Vec2 local{frame.x + (lowerLeft.x + g.x * d / g2),
                         frame.y + frame.height - (lowerLeft.y + g.y * d / g2)};
        push({LightSweep::intensityAt(frame, position, local) * LightSweep::kPeak * alpha});
    }
    const int n = pic ? c.quadCount : 0;
    const DrawQuad* quads = list_.quads(c);
    push({static_cast<float>(pic), c.pixelWidth, static_cast<float>(n)});
    for (int i = 0; i < n; ++i) {
        const Rect& l = quads[i].local;
        const Rect& s = quads[i].source;
        push({(l.x - frame.x) * ux, (frame.y + frame.height - l.y - l.height) * uy, l.width * ux,
              l.height * uy, s.x, s.y, s.width, s.height});
    }
}

void WebRenderer::drawText(const DrawCommand& c, const Affine& m) {
    const std::string& text = list_.text(c);
    const Rect& r = c.local;
    std::string file;
    if (c.font && !c.font->filePath.empty())
        file = c.font->filePath;
    else
        file = c.bold ? fonts_.bold : fonts_.regular;
    const float fileAt = static_cast<float>(strings_.size());
    strings_ += file;
    const float textAt = static_cast<float>(strings_.size());
    strings_ += text;
    // The transform maps rendering pixels (y down from the rectangle's top left) to the canvas.
    const float q = c.renderScale;
    Affine pm = m;
    const float inv = 1.f / q;
    pm.a *= inv, pm.b *= inv, pm.c *= inv, pm.d *= inv;
    const Rect scaled{r.x * q, r.y * q, r.width * q, r.height * q};
    push({kText});
    const size_t at0 = commands_list_.size();
    pushTransform(pm, scaled);
    if (c.m.axisAligned()) {
        // Keep the rectangle's own size: only its corner is snapped.
        commands_list_[at0 + 6] = scaled.width;
        commands_list_[at0 + 7] = scaled.height;
        commands_list_[at0 + 0] = commands_list_[at0 + 3] =
            std::fabs(c.stepped - c.scale) < 0.01f ? 1.f : c.scale / c.stepped;
    }
    push({c.color.r, c.color.g, c.color.b, c.alpha, static_cast<float>(c.pixelSize), c.bold ? 1.f : 0.f,
          static_cast<float>(c.wrap), c.align.x, c.align.y, c.lineSpacing, fileAt,
          static_cast<float>(file.size()), textAt, static_cast<float>(text.size())});
}

} // namespace engine
