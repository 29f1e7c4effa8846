// SdlRenderer: the tree walk, quads blitted or as geometry, clipping, text, the light sweep.
#include "engine/backend/sdl/SdlRenderer.hpp"

#include "engine/backend/sdl/LightSweep.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiGeometry.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// Local space to screen pixels (y down): the node's world matrix flattened to 2D, then the
// canvas mapping.
struct SdlRenderer::Affine {
    float a, b, c, d, tx, ty; // x' = a x + c y + tx, y' = b x + d y + ty

    SDL_FPoint apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Screen pixels covered by one local unit along x and along y.
    float xScale() const { return std::hypot(a, b); }
    float yScale() const { return std::hypot(c, d); }
    bool axisAligned() const { return b == 0.f && c == 0.f && a > 0.f && d < 0.f; }
};

namespace {

SDL_Color toColor(Color c, float alpha) {
    auto byte = [](float v) {
        return static_cast<Uint8>(v >= 0.f ? std::lround(std::min(v, 1.f) * 255.f) : 0);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlTextCache::Fonts fonts)
    : renderer_(renderer), textures_(renderer), texts_(renderer, std::move(fonts)) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::submit(SDL_Texture* texture, SDL_BlendMode blend) {
    if (indices_.empty())
        return;
    if (texture) {
        // Blits tint through the texture; geometry tints through its vertices only.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, blend);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++stats_.drawCalls;
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::quad(SDL_Texture* texture, const Affine& m, const Rect& l, SDL_FPoint uvBottomLeft,
                       SDL_FPoint uvTopRight, SDL_Color color) {
    ++stats_.quads;
    const bool column = texture && textures_.column(texture);
    if (column) {
        // Every column is the same: the whole one, whatever part of the width the quad shows.
        uvBottomLeft.x = 0.f;
        uvTopRight.x = 1.f;
    }
    if (m.axisAligned()) {
        // Upright and not mirrored: a plain blit on whole pixels. SDL's software renderer copies
        // these with its blitters, many times faster than it fills textured triangles.
        const SDL_FPoint topLeft = m.apply({l.x, l.y + l.height}),
                         bottomRight = m.apply({l.x + l.width, l.y});
        const int x0 = static_cast<int>(std::lround(topLeft.x)),
                  y0 = static_cast<int>(std::lround(topLeft.y));
        const int x1 = static_cast<int>(std::lround(bottomRight.x)),
                  y1 = static_cast<int>(std::lround(bottomRight.y));
        if (x1 <= x0 || y1 <= y0)
            return;
        const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        ++stats_.drawCalls;
        if (!texture) {
            SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
            SDL_RenderFillRect(renderer_, &dst);
            return;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const int sx0 = static_cast<int>(std::lround(uvBottomLeft.x * static_cast<float>(tw)));
        const int sx1 = static_cast<int>(std::lround(uvTopRight.x * static_cast<float>(tw)));
        const int sy0 = static_cast<int>(std::lround(uvTopRight.y * static_cast<float>(th)));
        const int sy1 = static_cast<int>(std::lround(uvBottomLeft.y * static_cast<float>(th)));
        if (sx1 <= sx0 || sy1 <= sy0)
            return;
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        // A picture without transparency, drawn opaque, is copied: a background costs a memcpy.
        const bool solid = color.a == 255 && textures_.opaque(texture);
        SDL_SetTextureBlendMode(texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, texture, &src, &dst);
        return;
    }
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back({m.apply({l.x, l.y}), color, uvBottomLeft});
    vertices_.push_back({m.apply({l.x + l.width, l.y}), color, {uvTopRight.x, uvBottomLeft.y}});
    vertices_.push_back({m.apply({l.x + l.width, l.y + l.height}), color, uvTopRight});
    vertices_.push_back({m.apply({l.x, l.y + l.height}), color, {uvBottomLeft.x, uvTopRight.y}});
    for (int k : {0, 1, 2, 0, 2, 3})
        indices_.push_back(base + k);
}

void SdlRenderer::draw(World& world) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    ScreenFrame whole;
    whole.windowWidth = whole.width = w;
    whole.windowHeight = whole.height = h;
    draw(world, whole);
}

void SdlRenderer::draw(World& world, const ScreenFrame& frame, bool forCapture) {
    stats_ = {};
    wantsRedraw_ = false;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
        return;
    // The frame as it lies on this output; a window resized since the frame was fitted draws
    // into what it has until the engine catches up.
    frame_.w = width_ = std::min(frame.width, outW);
    frame_.h = height_ = std::min(frame.height, outH);
    frame_.x = std::clamp(frame.x, 0, outW - width_);
    frame_.y = std::clamp(outH - frame.y - frame.height, 0, outH - height_);
    pixelsPerUnit_ = static_cast<float>(width_) / kDesignWidth;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    SDL_Color clear = toColor(clearColor, clearColor.a);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    const bool framed = width_ != outW || height_ != outH;
    if (framed) {
        drawBackdrop(outW, outH);
        // Drawing and clipping inside the viewport are relative to its corner.
        SDL_RenderSetViewport(renderer_, &frame_);
    }

    UiGeometry::walk(
        world, [this](Node& node, const UiNodeState& state) { drawNode(node, state); }, forCapture);

    SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    if (framed)
        SDL_RenderSetViewport(renderer_, nullptr);
    wantsRedraw_ = textures_.wantsRedraw();
    textures_.endFrame();
    texts_.endFrame();
}

void SdlRenderer::drawBackdrop(int outW, int outH) {
    const SDL_Rect whole{0, 0, outW, outH};
    const std::shared_ptr<Texture> texture = backdrop ? backdrop->texture : nullptr;
    if (texture && texture->width > 0 && texture->height > 0) {
        // Rasterised at the frame's width, as the game's own background is when it fills the
        // frame: both share one rasterisation, and the sides stretch it.
        if (SDL_Texture* tex = textures_.get(texture, static_cast<float>(width_))) {
            const Rect& r = backdrop->rect;
            const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
            int rw = 0, rh = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &rw, &rh);
            SDL_Rect src{static_cast<int>(std::lround(r.x / tw * rw)),
                         static_cast<int>(std::lround(r.y / th * rh)),
                         std::max(1, static_cast<int>(std::lround(r.width / tw * rw))),
                         std::max(1, static_cast<int>(std::lround(r.height / th * rh)))};
            if (textures_.column(tex))
                src.x = 0, src.w = 1;
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer_, tex, &src, &whole);
            ++stats_.drawCalls;
        }
    }
    if (sideShade > 0.f) {
        const SDL_Rect sides[4] = {{0, 0, frame_.x, outH},
                                   {frame_.x + frame_.w, 0, outW - frame_.x - frame_.w, outH},
                                   {frame_.x, 0, frame_.w, frame_.y},
                                   {frame_.x, frame_.y + frame_.h, frame_.w, outH - frame_.y - frame_.h}};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, toColor({}, sideShade).a);
        for (const SDL_Rect& side : sides)
            if (side.w > 0 && side.h > 0)
                SDL_RenderFillRect(renderer_, &side);
    }
}

bool SdlRenderer::applyClip(const UiNodeState& state) {
    if (!state.clipped) {
        if (clipped_) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipped_ = false;
            ++stats_.clipChanges;
        }
        return true;
    }
    const float k = pixelsPerUnit_, cx = width_ * 0.5f, cy = height_ * 0.5f;
    int x0 = static_cast<int>(std::lround(state.clip.x * k + cx));
    int x1 = static_cast<int>(std::lround((state.clip.x + state.clip.width) * k + cx));
    int y0 = static_cast<int>(std::lround(cy - (state.clip.y + state.clip.height) * k));
    int y1 = static_cast<int>(std::lround(cy - state.clip.y * k));
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, width_), y1 = std::min(y1, height_);
    if (x1 <= x0 || y1 <= y0)
        return false; // clipped away entirely
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    if (!clipped_ || std::memcmp(&r, &clip_, sizeof r) != 0) {
        SDL_RenderSetClipRect(renderer_, &r);
        clip_ = r;
        clipped_ = true;
        ++stats_.clipChanges;
    }
    return true;
}

void SdlRenderer::drawNode(Node& node, const UiNodeState& state) {
    if (state.alpha <= 0.f || node.components().empty())
        return;
    bool clipChecked = false, visible = true;
    Affine m{};
    for (auto& c : node.components()) {
        if (!c->enabled())
            continue;
        const auto* image = dynamic_cast<const Image*>(c.get());
        const auto* raw = image ? nullptr : dynamic_cast<const RawImage*>(c.get());
        const auto* text = image || raw ? nullptr : dynamic_cast<const Text*>(c.get());
        if (!image && !raw && !text)
            continue;
        if (!clipChecked) {
            clipChecked = true;
            visible = applyClip(state);
            const glm::mat4& w = state.world;
            const float k = pixelsPerUnit_;
            m = {w[0][0] * k,
                 -w[0][1] * k,
                 w[1][0] * k,
                 -w[1][1] * k,
                 w[3][0] * k + width_ * 0.5f,
                 height_ * 0.5f - w[3][1] * k};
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

void SdlRenderer::drawImage(const Image& image, const Affine& m, float groupAlpha) {
    const Color color = image.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const SDL_Color vc = toColor(color, alpha);
    ImageQuad quads[9];
    const int n = image.buildQuads(quads);
    const SpritePtr sprite = image.sprite();

    if (!sprite) {
        // A plain rectangle of the image's colour: panels, masks, placeholders.
        quad(nullptr, m, image.node()->rect(), {0.f, 0.f}, {0.f, 0.f}, vc);
        submit(nullptr);
        if (LightSweep::applies(image.material().get())) {
            ImageQuad whole{image.drawRect(), {0.f, 0.f, 1.f, 1.f}};
            drawSweep(image, m, alpha, nullptr, &whole, 1);
        }
        return;
    }
    const std::shared_ptr<Texture>& texture = sprite->texture;
    if (!texture || texture->width <= 0 || texture->height <= 0 || n == 0)
        return; // a sprite whose picture is missing draws nothing

    // Vector pictures are rasterised for the screen pixels a picture pixel covers where it is
    // least stretched: the whole of a simple image, the corners of a nine-slice (its edges and
    // centre are stretched on purpose and would ask for an enormous picture).
    float pixelWidth = 0.f;
    if (texture->isVector()) {
        // A picture stretched along one axis is rasterised for that axis, but at most four times
        // finer than the other needs.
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
        pixelWidth = ratio * static_cast<float>(texture->width);
        const Rect& l0 = quads[0].local;
        const Rect& s0 = quads[0].source;
        const float across = m.xScale() * l0.width * s0.height, down = m.yScale() * l0.height * s0.width;
        const bool uniform = across > 0.f && down > 0.f && std::fabs(across / down - 1.f) < 0.02f;
        if (n == 1 && m.axisAligned() && uniform) {
            // Exactly the whole pixels the blit will cover, so it copies without scaling.
            const Rect& l = quads[0].local;
            const float x0 = std::round(m.apply({l.x, l.y}).x),
                        x1 = std::round(m.apply({l.x + l.width, l.y}).x);
            pixelWidth = (x1 - x0) * static_cast<float>(texture->width) / quads[0].source.width;
        }
        if (!(pixelWidth >= 0.5f))
            return; // scaled to nothing
    }
    SDL_Texture* tex = textures_.get(texture, pixelWidth);
    if (!tex)
        return;

    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    for (int i = 0; i < n; ++i) {
        const Rect& s = quads[i].source;
        // Local y runs up, texture rows run down: the bottom of a quad shows the bottom of its source.
        quad(tex, m, quads[i].local, {s.x / tw, (s.y + s.height) / th}, {(s.x + s.width) / tw, s.y / th}, vc);
    }
    submit(tex);
    if (LightSweep::applies(image.material().get()))
        drawSweep(image, m, alpha, tex, quads, n);
}

void SdlRenderer::drawSweep(const Image& image, const Affine& m, float alpha, SDL_Texture* drawn,
                            const ImageQuad* quads, int quadCount) {
    const float position = image.material()->getFloat(LightSweep::kPosition, 0.f);
    SDL_Texture* light = nullptr;
    float tw = 1.f, th = 1.f;
    if (drawn) {
        light = textures_.silhouette(image.sprite()->texture, drawn);
        if (!light)
            return;
        tw = static_cast<float>(image.sprite()->texture->width);
        th = static_cast<float>(image.sprite()->texture->height);
    }
    const Rect frame = image.drawRect();
    std::vector<LightSweep::Vertex> triangles;
    for (int i = 0; i < quadCount; ++i) {
        triangles.clear();
        const Rect& l = quads[i].local;
        const Rect& s = quads[i].source;
        LightSweep::build(frame, l, position, triangles);
        for (const auto& v : triangles) {
            const float fx = l.width > 0.f ? (v.local.x - l.x) / l.width : 0.f;
            const float fy = l.height > 0.f ? (v.local.y - l.y) / l.height : 0.f;
            const SDL_FPoint uv{(s.x + fx * s.width) / tw, (s.y + (1.f - fy) * s.height) / th};
            const SDL_Color c = toColor({1.f, 1.f, 1.f, 1.f}, v.intensity * LightSweep::kPeak * alpha);
            indices_.push_back(static_cast<int>(vertices_.size()));
            vertices_.push_back({m.apply(v.local), c, drawn ? uv : SDL_FPoint{0.f, 0.f}});
        }
    }
    if (indices_.empty())
        return;
    ++stats_.sweeps;
    submit(light, SDL_BLENDMODE_ADD);
}

void SdlRenderer::drawRawImage(const RawImage& raw, const Affine& m, float groupAlpha) {
    const Color color = raw.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const SDL_Color vc = toColor(color, alpha);
    SDL_Texture* tex = nullptr;
    if (raw.texture()) {
        tex = textures_.get(raw.texture());
        if (!tex)
            return;
    }
    const Rect r = raw.node()->rect();
    const Rect uv = raw.uvRect; // y from the bottom
    const float top = 1.f - (uv.y + uv.height), bottom = 1.f - uv.y;
    quad(tex, m, r, {uv.x, bottom}, {uv.x + uv.width, top}, vc);
    submit(tex);
}

void SdlRenderer::drawText(const Text& text, const Affine& m, float groupAlpha) {
    const Color color = text.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f || text.text().empty() || text.fontSize <= 0)
        return;
    // Render at the size the text is seen at, in steps of a quarter octave while it is scaled
    // (a pressed button, a popping dialog), so animations reuse a few renderings.
    const float scale = std::sqrt(m.xScale() * m.yScale()) / pixelsPerUnit_;
    if (!(scale > 1e-3f))
        return;
    float stepped = std::fabs(scale - 1.f) < 0.01f ? 1.f : std::exp2(std::ceil(std::log2(scale) * 4.f) / 4.f);
    const float q = pixelsPerUnit_ * stepped; // rendering pixels per local unit
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * q));
    if (pixelSize < 1)
        return;
    const Rect r = text.node()->rect();
    const Vec2 at = alignmentFraction(text.alignment);
    const int wrap = static_cast<int>(std::clamp(std::floor(r.width * q + 0.01f), 0.f, 1e6f));
    SdlTextCache::Face face = texts_.face(text.font, text.bold, pixelSize);
    SdlTextCache::Rendered img = texts_.get(face, text.text(), wrap, at.x, text.lineSpacing);
    if (!img.texture)
        return;

    const float bw = static_cast<float>(img.width) / q, bh = static_cast<float>(img.height) / q;
    const float x0 = r.x + (r.width - bw) * at.x, y0 = r.y + (r.height - bh) * at.y;
    const SDL_Color vc = toColor(color, alpha);
    if (m.axisAligned() && std::fabs(stepped - scale) < 0.01f) {
        // Drawn pixel for pixel, on whole pixels, so the glyphs stay sharp.
        const SDL_FPoint topLeft = m.apply({x0, y0 + bh});
        const SDL_Rect dst{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
                           img.width, img.height};
        SDL_SetTextureColorMod(img.texture, vc.r, vc.g, vc.b);
        SDL_SetTextureAlphaMod(img.texture, vc.a);
        SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, img.texture, nullptr, &dst);
        ++stats_.quads;
        ++stats_.drawCalls;
        return;
    }
    quad(img.texture, m, {x0, y0, bw, bh}, {0.f, 1.f}, {1.f, 0.f}, vc);
    submit(img.texture);
}

std::shared_ptr<Texture> SdlRenderer::readOutputPixels() {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
        return nullptr;
    const SDL_Rect frame = frame_;
    frame_ = {0, 0, outW, outH};
    auto picture = readPixels({0.f, 0.f, static_cast<float>(outW), static_cast<float>(outH)});
    frame_ = frame;
    return picture;
}

std::shared_ptr<Texture> SdlRenderer::readPixels(Rect pixels) {
    if (!(pixels.width >= 1.f) || !(pixels.height >= 1.f) || !std::isfinite(pixels.x) ||
        !std::isfinite(pixels.y))
        return nullptr;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
        return nullptr;
    // Before the first frame the frame is the whole output.
    const SDL_Rect frame = frame_.w > 0 && frame_.h > 0 ? frame_ : SDL_Rect{0, 0, outW, outH};
    const int frameBottom = outH - frame.y - frame.h; // from the output's bottom
    const int x = static_cast<int>(std::floor(pixels.x)), y = static_cast<int>(std::floor(pixels.y));
    const int w = static_cast<int>(std::min(pixels.width, 16384.f));
    const int h = static_cast<int>(std::min(pixels.height, 16384.f));
    auto out = std::make_shared<Texture>();
    out->width = w;
    out->height = h;
    out->format = Texture::Format::RGB24;
    out->pixels.assign(static_cast<size_t>(w) * h * 3, 0);
    out->version = 1;

    // The part that lies on the frame and the output; y counts up from the frame's bottom here
    // and down from the output's top in SDL.
    const int ix0 = std::max({x, 0, -frame.x}), iy0 = std::max({y, 0, -frameBottom});
    const int ix1 = std::min({x + w, frame.w, outW - frame.x}),
              iy1 = std::min({y + h, frame.h, outH - frameBottom});
    if (ix1 <= ix0 || iy1 <= iy0)
        return out;
    const int rw = ix1 - ix0, rh = iy1 - iy0;
    std::vector<std::uint8_t> rows(static_cast<size_t>(rw) * rh * 3);
    SDL_Rect area{frame.x + ix0, outH - frameBottom - iy1, rw, rh};
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGB24, rows.data(), rw * 3) != 0) {
        Log::warning(std::string("Capture: cannot read the frame (") + SDL_GetError() + ")");
        return nullptr;
    }
    const int firstRow = y + h - iy1; // the texture row of the area's top row
    for (int r = 0; r < rh; ++r)
        std::memcpy(out->pixels.data() + (static_cast<size_t>(firstRow + r) * w + (ix0 - x)) * 3,
                    rows.data() + static_cast<size_t>(r) * rw * 3, static_cast<size_t>(rw) * 3);
    return out;
}

} // namespace engine
