// WebRenderer: the tree walk and the command list that canvas.js draws.
#include "engine/backend/web/WebRenderer.hpp"

#include "engine/backend/sdl/LightSweep.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiGeometry.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Local space (y up) to canvas pixels (y down).
struct WebRenderer::Affine {
    float a, b, c, d, tx, ty; // x' = a x + c y + tx, y' = b x + d y + ty

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float xScale() const { return std::hypot(a, b); }
    float yScale() const { return std::hypot(c, d); }
    bool axisAligned() const { return b == 0.f && c == 0.f && a > 0.f && d < 0.f; }
};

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
    pixelsPerUnit_ = static_cast<float>(width_) / kDesignWidth;
    clipped_ = false;
    push({kClear, clearColor.r, clearColor.g, clearColor.b, clearColor.a});

    UiGeometry::walk(
        world, [this](Node& node, const UiNodeState& state) { drawNode(node, state); }, forCapture);

    commands_ = static_cast<long>(commands_list_.size());
    strings_.push_back('\0');
    wantsRedraw_ = web_canvas_draw(commands_list_.data(), static_cast<int>(commands_list_.size()),
                                   strings_.c_str()) != 0;
    // Pictures handed over for textures that are gone.
    std::erase_if(uploaded_, [](auto& entry) {
        if (!entry.second.texture.expired())
            return false;
        web_image_release_uploaded(entry.second.picture);
        return true;
    });
}

bool WebRenderer::clip(const UiNodeState& state) {
    if (!state.clipped) {
        if (clipped_)
            push({kNoClip});
        clipped_ = false;
        return true;
    }
    const float k = pixelsPerUnit_, cx = width_ * 0.5f, cy = height_ * 0.5f;
    float x0 = std::max(std::round(state.clip.x * k + cx), 0.f);
    float x1 = std::min(std::round((state.clip.x + state.clip.width) * k + cx), static_cast<float>(width_));
    float y0 = std::max(std::round(cy - (state.clip.y + state.clip.height) * k), 0.f);
    float y1 = std::min(std::round(cy - state.clip.y * k), static_cast<float>(height_));
    if (x1 <= x0 || y1 <= y0)
        return false;
    const Rect r{x0 + offsetX_, y0 + offsetY_, x1 - x0, y1 - y0};
    if (!clipped_ || r.x != clip_.x || r.y != clip_.y || r.width != clip_.width || r.height != clip_.height) {
        push({kClip, r.x, r.y, r.width, r.height});
        clip_ = r;
        clipped_ = true;
    }
    return true;
}

void WebRenderer::drawNode(Node& node, const UiNodeState& state) {
    if (state.alpha <= 0.f || node.components().empty())
        return;
    bool checked = false, visible = true;
    Affine m{};
    for (auto& c : node.components()) {
        if (!c->enabled())
            continue;
        const auto* image = dynamic_cast<const Image*>(c.get());
        const auto* raw = image ? nullptr : dynamic_cast<const RawImage*>(c.get());
        const auto* text = image || raw ? nullptr : dynamic_cast<const Text*>(c.get());
        if (!image && !raw && !text)
            continue;
        if (!checked) {
            checked = true;
            visible = clip(state);
            const glm::mat4& w = state.world;
            const float k = pixelsPerUnit_;
            m = {w[0][0] * k,
                 -w[0][1] * k,
                 w[1][0] * k,
                 -w[1][1] * k,
                 w[3][0] * k + width_ * 0.5f + offsetX_,
                 height_ * 0.5f - w[3][1] * k + offsetY_};
        }
        if (!visible)
            return;
        if (image)
            drawImage(*image, m, state.alpha);
        else if (raw)
            drawRawImage(*raw, m, state.alpha);
        else
            drawText(*text, m, state.alpha);
    }
}

void WebRenderer::drawImage(const Image& image, const Affine& m, float groupAlpha) {
    const Color color = image.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const SpritePtr sprite = image.sprite();
    if (!sprite) {
        push({kFill});
        pushTransform(m, image.node()->rect());
        push({color.r, color.g, color.b, alpha});
        if (LightSweep::applies(image.material().get()))
            drawSweep(image, m, alpha, 0, 0.f);
        return;
    }
    ImageQuad quads[9];
    const int n = image.buildQuads(quads);
    const std::shared_ptr<Texture>& texture = sprite->texture;
    if (!texture || texture->width <= 0 || texture->height <= 0 || n == 0)
        return;
    const int pic = picture(texture);
    if (!pic)
        return;
    // A vector picture is drawn from a rendering for the canvas pixels a picture pixel covers
    // where it is least stretched (the corners of a nine-slice), at most four times finer along
    // one axis than the other needs.
    float pixelWidth = 0.f;
    if (texture->isVector()) {
        float ratio = INFINITY;
        for (int i = 0; i < n; ++i) {
            if (quads[i].source.width <= 0.f || quads[i].source.height <= 0.f)
                continue;
            const float rx = m.xScale() * quads[i].local.width / quads[i].source.width;
            const float ry = m.yScale() * quads[i].local.height / quads[i].source.height;
            ratio = std::min(ratio, std::min(std::max(rx, ry), 4.f * std::min(rx, ry)));
        }
        if (!std::isfinite(ratio))
            return;
        pixelWidth = std::round(ratio * static_cast<float>(texture->width));
        if (!(pixelWidth >= 1.f))
            return;
    }
    for (int i = 0; i < n; ++i) {
        const Rect& s = quads[i].source;
        push({kPicture, static_cast<float>(pic)});
        pushTransform(m, quads[i].local);
        push({s.x, s.y, s.width, s.height, color.r, color.g, color.b, alpha, pixelWidth});
    }
    if (LightSweep::applies(image.material().get()))
        drawSweep(image, m, alpha, pic, pixelWidth);
}

void WebRenderer::drawSweep(const Image& image, const Affine& m, float alpha, int pic, float pixelWidth) {
    const Rect frame = pic ? image.drawRect() : image.node()->rect();
    if (frame.width <= 0.f || frame.height <= 0.f)
        return;
    const float position = image.material()->getFloat(LightSweep::kPosition, 0.f);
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
    ImageQuad quads[9];
    const int n = pic ? image.buildQuads(quads) : 0;
    push({static_cast<float>(pic), pixelWidth, static_cast<float>(n)});
    for (int i = 0; i < n; ++i) {
        const Rect& l = quads[i].local;
        const Rect& s = quads[i].source;
        push({(l.x - frame.x) * ux, (frame.y + frame.height - l.y - l.height) * uy, l.width * ux,
              l.height * uy, s.x, s.y, s.width, s.height});
    }
}

void WebRenderer::drawRawImage(const RawImage& raw, const Affine& m, float groupAlpha) {
    const Color color = raw.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const Rect r = raw.node()->rect();
    if (!raw.texture()) {
        push({kFill});
        pushTransform(m, r);
        push({color.r, color.g, color.b, alpha});
        return;
    }
    const int pic = picture(raw.texture());
    if (!pic)
        return;
    const float tw = static_cast<float>(raw.texture()->width), th = static_cast<float>(raw.texture()->height);
    const Rect uv = raw.uvRect; // y from the bottom
    push({kPicture, static_cast<float>(pic)});
    pushTransform(m, r);
    push({uv.x * tw, (1.f - uv.y - uv.height) * th, uv.width * tw, uv.height * th, color.r, color.g, color.b,
          alpha, 0.f});
}

void WebRenderer::drawText(const Text& text, const Affine& m, float groupAlpha) {
    const Color color = text.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f || text.text().empty() || text.fontSize <= 0)
        return;
    // Set at the size it is seen at, in steps of a quarter octave while it is scaled (a pressed
    // button, a popping dialog), so animations reuse a few renderings.
    const float scale = std::sqrt(m.xScale() * m.yScale()) / pixelsPerUnit_;
    if (!(scale > 1e-3f))
        return;
    const float stepped =
        std::fabs(scale - 1.f) < 0.01f ? 1.f : std::exp2(std::ceil(std::log2(scale) * 4.f) / 4.f);
    const float q = pixelsPerUnit_ * stepped; // rendering pixels per local unit
    const float pixelSize = std::round(static_cast<float>(text.fontSize) * q);
    if (pixelSize < 1.f)
        return;
    const Rect r = text.node()->rect();
    const Vec2 at = alignmentFraction(text.alignment);
    std::string file;
    if (text.font && !text.font->filePath.empty())
        file = text.font->filePath;
    else
        file = text.bold ? fonts_.bold : fonts_.regular;
    const float fileAt = static_cast<float>(strings_.size());
    strings_ += file;
    const float textAt = static_cast<float>(strings_.size());
    strings_ += text.text();
    // The transform maps rendering pixels (y down from the rectangle's top left) to the canvas.
    Affine pm = m;
    const float inv = 1.f / q;
    pm.a *= inv, pm.b *= inv, pm.c *= inv, pm.d *= inv;
    const Rect scaled{r.x * q, r.y * q, r.width * q, r.height * q};
    push({kText});
    const size_t at0 = commands_list_.size();
    pushTransform(pm, scaled);
    if (m.axisAligned()) {
        // Keep the rectangle's own size: only its corner is snapped.
        commands_list_[at0 + 6] = scaled.width;
        commands_list_[at0 + 7] = scaled.height;
        commands_list_[at0 + 0] = commands_list_[at0 + 3] =
            std::fabs(stepped - scale) < 0.01f ? 1.f : scale / stepped;
    }
    push({color.r, color.g, color.b, alpha, pixelSize, text.bold ? 1.f : 0.f,
          std::floor(scaled.width + 0.01f), at.x, at.y, text.lineSpacing, fileAt,
          static_cast<float>(file.size()), textAt, static_cast<float>(text.text().size())});
}

} // namespace engine
