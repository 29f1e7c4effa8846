// SdlRenderer: the tree walk, quads blitted or as geometry, clipping, text, the light sweep.
#include "engine/backend/sdl/SdlRenderer.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/CaptureArea.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

SDL_Color toColor(Color c, float alpha) {
    auto byte = [](float v) {
        return static_cast<Uint8>(v >= 0.f ? std::lround(std::min(v, 1.f) * 255.f) : 0);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(alpha)};
}

SDL_FPoint at(const Affine& m, Vec2 p) {
    const Vec2 q = m.apply(p);
    return {q.x, q.y};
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
        const SDL_FPoint topLeft = at(m, {l.x, l.y + l.height}), bottomRight = at(m, {l.x + l.width, l.y});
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
    vertices_.push_back({at(m, {l.x, l.y}), color, uvBottomLeft});
    vertices_.push_back({at(m, {l.x + l.width, l.y}), color, {uvTopRight.x, uvBottomLeft.y}});
    vertices_.push_back({at(m, {l.x + l.width, l.y + l.height}), color, uvTopRight});
    vertices_.push_back({at(m, {l.x, l.y + l.height}), color, {uvBottomLeft.x, uvTopRight.y}});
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

bool SdlRenderer::draw(World& world, const ScreenFrame& frame, bool forCapture) {
    stats_ = {};
    wantsRedraw_ = false;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
        return false;
    // The frame as it lies on this output; a window resized since the frame was fitted draws
    // into what it has until the engine catches up.
    const SDL_Rect lastFrame = frame_;
    frame_.w = width_ = std::min(frame.width, outW);
    frame_.h = height_ = std::min(frame.height, outH);
    frame_.x = std::clamp(frame.x, 0, outW - width_);
    frame_.y = std::clamp(outH - frame.y - frame.height, 0, outH - height_);
    pixelsPerUnit_ = static_cast<float>(width_) / kDesignWidth;
    std::swap(list_, lastList_);
    list_.build(world, width_, height_, forCapture);
    const bool framed = width_ != outW || height_ != outH;

    // Only what changed, where the output keeps the last frame and nothing else has touched it.
    const bool partial = reuseLastFrame && lastKept_ && !forCapture && outW == lastOutW_ &&
                         outH == lastOutH_ && std::memcmp(&lastFrame, &frame_, sizeof frame_) == 0;
    lastKept_ = !forCapture;
    lastOutW_ = outW;
    lastOutH_ = outH;
    damage_ = {};
    if (partial) {
        const Damage damage = list_.changedSince(lastList_);
        if (!damage.any) {
            // Nothing was drawn, so for the caches no frame passed: what the screen shows stays
            // in use (ending a frame here would leave it unused, and drop it after a second of a
            // piece held still). Only what earlier frames left behind may turn idle meanwhile.
            wantsRedraw_ = textures_.wantsRedraw();
            list_.letGoOfTextures();
            evictIdle(FrameClock::now());
            return false;
        }
        damage_ = {static_cast<int>(damage.pixels.x), static_cast<int>(damage.pixels.y),
                   static_cast<int>(damage.pixels.width), static_cast<int>(damage.pixels.height)};
    }

    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Color clear = toColor(clearColor, clearColor.a);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    if (!partial) {
        SDL_RenderClear(renderer_);
        if (framed)
            drawBackdrop(outW, outH);
    }
    if (framed) {
        // Drawing and clipping inside the viewport are relative to its corner.
        SDL_RenderSetViewport(renderer_, &frame_);
    }
    if (partial) {
        SDL_RenderSetClipRect(renderer_, &damage_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &damage_);
    }
    skipping_ = false;
    for (const DrawCommand& c : list_.commands())
        execute(c);

    SDL_RenderSetClipRect(renderer_, nullptr);
    if (framed)
        SDL_RenderSetViewport(renderer_, nullptr);
    wantsRedraw_ = textures_.wantsRedraw();
    // A picture drawn from a rendering that is about to be replaced: the next frame draws it all.
    if (wantsRedraw_)
        lastKept_ = false;
    list_.letGoOfTextures();
    textures_.endFrame();
    texts_.endFrame();
    return true;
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

void SdlRenderer::execute(const DrawCommand& c) {
    if (skipping_ && c.kind != DrawCommand::Kind::Clip && c.kind != DrawCommand::Kind::NoClip) {
        // Not drawn, but still shown: its renderings stay in use.
        if (c.kind == DrawCommand::Kind::Picture)
            textures_.get(c.texture, c.pixelWidth);
        else if (c.kind == DrawCommand::Kind::Text)
            texts_.get(texts_.face(c.font, c.bold, c.pixelSize), list_.text(c), c.wrap, c.align.x,
                       c.lineSpacing);
        return;
    }
    switch (c.kind) {
    case DrawCommand::Kind::Clip:
    case DrawCommand::Kind::NoClip:
        clip(c);
        break;
    case DrawCommand::Kind::Fill:
        quad(nullptr, c.m, c.local, {0.f, 0.f}, {0.f, 0.f}, toColor(c.color, c.alpha));
        submit(nullptr);
        break;
    case DrawCommand::Kind::Picture:
        drawPicture(c);
        break;
    case DrawCommand::Kind::Text:
        drawText(c);
        break;
    case DrawCommand::Kind::Sweep:
        drawSweep(c);
        break;
    }
}

void SdlRenderer::clip(const DrawCommand& c) {
    ++stats_.clipChanges;
    const bool partial = damage_.w > 0 && damage_.h > 0;
    skipping_ = false;
    if (c.kind == DrawCommand::Kind::NoClip) {
        SDL_RenderSetClipRect(renderer_, partial ? &damage_ : nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(c.pixels.x), static_cast<int>(c.pixels.y), static_cast<int>(c.pixels.width),
               static_cast<int>(c.pixels.height)};
    if (partial) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&r, &damage_, &both)) {
            skipping_ = true; // nothing under this clip changed
            return;
        }
        r = both;
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::drawPicture(const DrawCommand& c) {
    lastPicture_ = nullptr;
    SDL_Texture* tex = textures_.get(c.texture, c.pixelWidth);
    if (!tex)
        return;
    lastPicture_ = tex;
    const SDL_Color vc = toColor(c.color, c.alpha);
    const float tw = static_cast<float>(c.texture->width), th = static_cast<float>(c.texture->height);
    const DrawQuad* quads = list_.quads(c);
    for (int i = 0; i < c.quadCount; ++i) {
        const Rect& s = quads[i].source;
        // Local y runs up, texture rows run down: the bottom of a quad shows the bottom of its source.
        quad(tex, c.m, quads[i].local, {s.x / tw, (s.y + s.height) / th}, {(s.x + s.width) / tw, s.y / th},
             vc);
    }
    submit(tex);
}

void SdlRenderer::drawSweep(const DrawCommand& c) {
    const Affine& m = c.m;
    SDL_Texture* light = nullptr;
    float tw = 1.f, th = 1.f;
    if (c.texture) {
        // Through the silhouette of the picture just drawn.
        light = lastPicture_ ? textures_.silhouette(c.texture, lastPicture_) : nullptr;
        if (!light)
            return;
        tw = static_cast<float>(c.texture->width);
        th = static_cast<float>(c.texture->height);
    }
    const DrawQuad* quads = list_.quads(c);
    for (int i = 0; i < c.quadCount; ++i) {
        triangles_.clear();
        const Rect& l = quads[i].local;
        const Rect& s = quads[i].source;
        LightSweep::build(c.local, l, c.position, triangles_);
        for (const auto& v : triangles_) {
            const float fx = l.width > 0.f ? (v.local.x - l.x) / l.width : 0.f;
            const float fy = l.height > 0.f ? (v.local.y - l.y) / l.height : 0.f;
            const SDL_FPoint uv{(s.x + fx * s.width) / tw, (s.y + (1.f - fy) * s.height) / th};
            const SDL_Color col = toColor({1.f, 1.f, 1.f, 1.f}, v.intensity * LightSweep::kPeak * c.alpha);
            indices_.push_back(static_cast<int>(vertices_.size()));
            vertices_.push_back({at(m, v.local), col, c.texture ? uv : SDL_FPoint{0.f, 0.f}});
        }
    }
    if (indices_.empty())
        return;
    ++stats_.sweeps;
    submit(light, SDL_BLENDMODE_ADD);
}

void SdlRenderer::drawText(const DrawCommand& c) {
    const Affine& m = c.m;
    const float q = c.renderScale;
    SdlTextCache::Face face = texts_.face(c.font, c.bold, c.pixelSize);
    SdlTextCache::Rendered img = texts_.get(face, list_.text(c), c.wrap, c.align.x, c.lineSpacing);
    if (!img.texture)
        return;

    const Rect& r = c.local;
    const float bw = static_cast<float>(img.width) / q, bh = static_cast<float>(img.height) / q;
    const float x0 = r.x + (r.width - bw) * c.align.x, y0 = r.y + (r.height - bh) * c.align.y;
    const SDL_Color vc = toColor(c.color, c.alpha);
    if (m.axisAligned() && std::fabs(c.stepped - c.scale) < 0.01f) {
        // Drawn pixel for pixel, on whole pixels, so the glyphs stay sharp.
        const SDL_FPoint topLeft = at(m, {x0, y0 + bh});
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
    const CaptureArea area = CaptureArea::of(pixels);
    if (area.empty())
        return nullptr;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
        return nullptr;
    // Before the first frame the frame is the whole output.
    const SDL_Rect frame = frame_.w > 0 && frame_.h > 0 ? frame_ : SDL_Rect{0, 0, outW, outH};
    const int frameBottom = outH - frame.y - frame.h; // from the output's bottom
    const int x = area.x, y = area.y, w = area.width, h = area.height;
    std::shared_ptr<Texture> out = area.blank();

    // The part that lies on the frame and the output; y counts up from the frame's bottom here
    // and down from the output's top in SDL.
    const int ix0 = std::max({x, 0, -frame.x}), iy0 = std::max({y, 0, -frameBottom});
    const int ix1 = std::min({x + w, frame.w, outW - frame.x}),
              iy1 = std::min({y + h, frame.h, outH - frameBottom});
    if (ix1 <= ix0 || iy1 <= iy0)
        return out;
    const int rw = ix1 - ix0, rh = iy1 - iy0;
    std::vector<std::uint8_t> rows(static_cast<size_t>(rw) * rh * 3);
    const SDL_Rect read{frame.x + ix0, outH - frameBottom - iy1, rw, rh};
    if (SDL_RenderReadPixels(renderer_, &read, SDL_PIXELFORMAT_RGB24, rows.data(), rw * 3) != 0) {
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
