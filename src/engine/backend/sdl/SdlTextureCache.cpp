// SdlTextureCache: uploads, vector rasterisations by drawn width, silhouettes for the light sweep.
#include "engine/backend/sdl/SdlTextureCache.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

std::string describe(const Texture& t) {
    return t.path.empty() ? std::string("a run-time texture") : t.path;
}

bool pixelsComplete(const Texture& t) {
    return t.width > 0 && t.height > 0 &&
           t.pixels.size() >= static_cast<size_t>(t.width) * t.height * t.bytesPerPixel();
}

// The 32-bit format with alpha the renderer lists first: textures in it are copied by SDL's
// fastest blitters (a software renderer converts every pixel of every blit otherwise).
Uint32 nativeFormat(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) &&
                SDL_BYTESPERPIXEL(info.texture_formats[i]) == 4 &&
                !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i]))
                return info.texture_formats[i];
    return SDL_PIXELFORMAT_ARGB8888;
}

// Filtering blends a pixel with its neighbours, colour and alpha apart: a clear pixel's colour
// (black, as most pictures store it) darkens the edge of the picture next to it, a grey line
// round every shape. Clear pixels next to coloured ones take their neighbours' colour, still
// clear, so an edge fades out in its own colour. Two rings cover a picture drawn at any scale.
std::vector<std::uint8_t> bleedIntoClear(const std::uint8_t* pixels, int w, int h) {
    std::vector<std::uint8_t> out(pixels, pixels + static_cast<size_t>(w) * h * 4);
    std::vector<std::uint8_t> coloured(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < coloured.size(); ++i)
        coloured[i] = out[i * 4 + 3] != 0;
    for (int ring = 0; ring < 2; ++ring) {
        std::vector<std::uint8_t> next = coloured;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (coloured[i])
                    continue;
                int sum[3] = {0, 0, 0}, n = 0;
                const int near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& q : near) {
                    if (q[0] < 0 || q[1] < 0 || q[0] >= w || q[1] >= h)
                        continue;
                    const size_t j = static_cast<size_t>(q[1]) * w + q[0];
                    if (!coloured[j])
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += out[j * 4 + c];
                    ++n;
                }
                if (n == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    out[i * 4 + c] = static_cast<std::uint8_t>(sum[c] / n);
                next[i] = 1;
            }
        coloured = std::move(next);
    }
    return out;
}

SDL_Texture* uploadPixels(SDL_Renderer* renderer, const std::uint8_t* pixels, int w, int h,
                          Texture::Format format) {
    std::vector<std::uint8_t> bled;
    if (format == Texture::Format::RGBA32) {
        bled = bleedIntoClear(pixels, w, h);
        pixels = bled.data();
    }
    const Uint32 from = format == Texture::Format::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    const int fromPitch = w * (format == Texture::Format::RGBA32 ? 4 : 3);
    const Uint32 to = nativeFormat(renderer);
    std::vector<std::uint8_t> converted(static_cast<size_t>(w) * h * 4);
    if (SDL_ConvertPixels(w, h, from, pixels, fromPitch, to, converted.data(), w * 4) != 0)
        return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(renderer, to, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex)
        return nullptr;
    if (SDL_UpdateTexture(tex, nullptr, converted.data(), w * 4) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

// White where the picture is, with its alpha; opaque pictures give a white rectangle.
SDL_Texture* uploadSilhouette(SDL_Renderer* renderer, const Texture& t) {
    std::vector<std::uint8_t> white(static_cast<size_t>(t.width) * t.height * 4, 255);
    if (t.format == Texture::Format::RGBA32)
        for (size_t i = 0, n = static_cast<size_t>(t.width) * t.height; i < n; ++i)
            white[i * 4 + 3] = t.pixels[i * 4 + 3];
    SDL_Texture* tex = uploadPixels(renderer, white.data(), t.width, t.height, Texture::Format::RGBA32);
    if (tex)
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
    return tex;
}

// Whether `count` pixels from `p` are all the same: each byte equals the one a pixel further on,
// compared in one pass (a screen-sized picture is millions of pixels, looked at on the first frame).
bool samePixels(const std::uint8_t* p, size_t count, size_t bpp) {
    return count < 2 || std::memcmp(p, p + bpp, (count - 1) * bpp) == 0;
}

// Whether every row of the picture is one colour (a vertical gradient, a plain fill).
bool uniformRows(const Texture& t) {
    const size_t bpp = static_cast<size_t>(t.bytesPerPixel()), row = static_cast<size_t>(t.width) * bpp;
    for (int y = 0; y < t.height; ++y)
        if (!samePixels(t.pixels.data() + row * static_cast<size_t>(y), static_cast<size_t>(t.width), bpp))
            return false;
    return true;
}

bool allOpaque(const Texture& t) {
    if (t.format == Texture::Format::RGB24)
        return true;
    for (size_t i = 3; i < t.pixels.size(); i += 4)
        if (t.pixels[i] != 255)
            return false;
    return true;
}

} // namespace

SDL_Texture* SdlTextureCache::upload(const Texture& t) {
    SDL_Texture* tex = nullptr;
    const bool column = t.width > 1 && uniformRows(t);
    if (column) {
        // One column stands for them all: a background gradient the size of the screen costs
        // its height in pixels, and stretched across it draws the same pixels.
        const size_t bpp = static_cast<size_t>(t.bytesPerPixel());
        std::vector<std::uint8_t> pixels(static_cast<size_t>(t.height) * bpp);
        for (int y = 0; y < t.height; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y) * bpp,
                        t.pixels.data() + static_cast<size_t>(y) * t.width * bpp, bpp);
        tex = uploadPixels(renderer_, pixels.data(), 1, t.height, t.format);
    } else {
        tex = uploadPixels(renderer_, t.pixels.data(), t.width, t.height, t.format);
    }
    if (tex && allOpaque(t))
        opaque_.insert(tex);
    if (tex && column)
        columns_.insert(tex);
    return tex;
}

void SdlTextureCache::destroy(SDL_Texture*& tex) {
    if (tex) {
        opaque_.erase(tex);
        columns_.erase(tex);
        SDL_DestroyTexture(tex);
    }
    tex = nullptr;
}

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlTextureCache::~SdlTextureCache() {
    for (auto& [key, entry] : entries_)
        release(entry);
}

void SdlTextureCache::release(Entry& entry) {
    for (auto& v : entry.variants) {
        destroy(v.texture);
        destroy(v.white);
    }
    entry.variants.clear();
}

SdlTextureCache::Entry& SdlTextureCache::entryFor(const std::shared_ptr<Texture>& texture) {
    auto [it, added] = entries_.try_emplace(texture.get());
    Entry& e = it->second;
    // A texture freed and another made at the same address, or new pixels: start again.
    if (!added && (e.owner.lock() != texture || e.version != texture->version)) {
        release(e);
        e = Entry{};
        added = true;
    }
    if (added) {
        e.owner = texture;
        e.version = texture->version;
    }
    return e;
}

// The pixels of a texture at its natural size: its own, or for a vector image without them a
// rendering made now (null when it cannot be rendered).
std::shared_ptr<const Texture> SdlTextureCache::naturalPixels(const std::shared_ptr<Texture>& texture) {
    if (pixelsComplete(*texture) || !texture->isVector())
        return texture;
    auto raster = ImageDecoder::rasterizeSvg(texture->svgSource, texture->width, 0);
    if (raster && pixelsComplete(*raster))
        return raster;
    return nullptr;
}

// Whether every pixel of the natural rendering is the same: a plain fill, such as a dimming layer.
bool SdlTextureCache::flat(const std::shared_ptr<Texture>& texture, Entry& e) {
    if (e.flat < 0) {
        e.flat = 0;
        if (const auto pixels = naturalPixels(texture); pixels && pixelsComplete(*pixels)) {
            const size_t count = static_cast<size_t>(pixels->width) * pixels->height;
            e.flat = samePixels(pixels->pixels.data(), count, static_cast<size_t>(pixels->bytesPerPixel()))
                         ? 1
                         : 0;
        }
    }
    return e.flat == 1;
}

SdlTextureCache::Variant* SdlTextureCache::naturalVariant(const std::shared_ptr<Texture>& texture, Entry& e) {
    for (auto& v : e.variants)
        if (v.width == 0) {
            v.lastUsed = clock_.frame();
            return &v;
        }
    const auto pixels = naturalPixels(texture);
    if (!pixels || !pixelsComplete(*pixels)) {
        if (!texture->isVector()) {
            Log::warning("Renderer: " + describe(*texture) + " has no usable pixels; not drawn");
            e.failed = true;
        }
        return nullptr;
    }
    SDL_Texture* tex = upload(*pixels);
    if (!tex) {
        Log::warning("Renderer: cannot upload " + describe(*texture) + " (" + SDL_GetError() + ")");
        e.failed = true;
        return nullptr;
    }
    e.variants.push_back({0, tex, nullptr, clock_.frame()});
    return &e.variants.back();
}

SdlTextureCache::Variant* SdlTextureCache::vectorVariant(const std::shared_ptr<Texture>& texture, Entry& e,
                                                         int width) {
    for (auto& v : e.variants)
        if (v.width == width) {
            v.lastUsed = clock_.frame();
            return &v;
        }
    const bool firstSight =
        e.wantedBefore.empty() &&
        std::none_of(e.variants.begin(), e.variants.end(), [](const Variant& v) { return v.width != 0; });
    const bool settled =
        std::find(e.wantedBefore.begin(), e.wantedBefore.end(), width) != e.wantedBefore.end();
    if (!settled && !firstSight) {
        // The size is moving: stretch the closest rendering now, rasterise once it settles. The
        // natural rendering is made for this only, so a still picture holds one rendering.
        wantsRedraw_ = true;
        naturalVariant(texture, e);
        Variant* best = nullptr;
        float bestDistance = INFINITY;
        for (auto& v : e.variants) {
            float w = v.width == 0 ? static_cast<float>(texture->width) : static_cast<float>(v.width);
            float distance = std::fabs(std::log(w / static_cast<float>(width)));
            if (w < width)
                distance += 0.05f; // stretching up blurs more than shrinking
            if (distance < bestDistance)
                bestDistance = distance, best = &v;
        }
        if (best) {
            best->lastUsed = clock_.frame();
            return best;
        }
    }

    std::string why;
    auto raster = ImageDecoder::rasterizeSvg(texture->svgSource, width, 0, &why);
    ++rasterised_;
    if (!raster || !pixelsComplete(*raster)) {
        Log::warning("Renderer: cannot rasterise " + describe(*texture) + " at width " +
                     std::to_string(width) + " (" + why + "); not drawn");
        e.failed = true;
        return nullptr;
    }
    SDL_Texture* tex = upload(*raster);
    if (!tex) {
        Log::warning("Renderer: cannot upload " + describe(*texture) + " (" + SDL_GetError() + ")");
        e.failed = true;
        return nullptr;
    }
    // Keep the natural rendering and the most recently used rasterisations.
    size_t scaled =
        std::count_if(e.variants.begin(), e.variants.end(), [](const Variant& v) { return v.width; });
    if (scaled >= kMaxVariants) {
        auto oldest = e.variants.end();
        for (auto it = e.variants.begin(); it != e.variants.end(); ++it)
            if (it->width && (oldest == e.variants.end() || it->lastUsed < oldest->lastUsed))
                oldest = it;
        destroy(oldest->texture);
        destroy(oldest->white);
        e.variants.erase(oldest);
    }
    e.variants.push_back({width, tex, nullptr, clock_.frame()});
    return &e.variants.back();
}

SDL_Texture* SdlTextureCache::get(const std::shared_ptr<Texture>& texture, float pixelWidth) {
    if (!texture)
        return nullptr;
    Entry& e = entryFor(texture);
    if (e.failed)
        return nullptr;
    if (!texture->isVector() || !(pixelWidth > 0.f)) {
        Variant* v = naturalVariant(texture, e);
        return v ? v->texture : nullptr;
    }
    // Bounded whatever the drawing asks: no side beyond the limit, and no more pixels than a
    // large phone screen has, so a stretched picture cannot take hundreds of megabytes.
    const float w = static_cast<float>(texture->width), h = static_cast<float>(std::max(texture->height, 1));
    const float limit =
        std::min({static_cast<float>(kMaxRasterSide) / w, static_cast<float>(kMaxRasterSide) / h,
                  std::sqrt(static_cast<float>(kMaxRasterPixels) / (w * h))});
    int width = static_cast<int>(std::lround(std::min(pixelWidth, w * limit)));
    width = std::max(width, 1);
    if (std::find(e.wantedNow.begin(), e.wantedNow.end(), width) == e.wantedNow.end())
        e.wantedNow.push_back(width);
    // One colour stretched is that colour: a plain layer drawn over the whole screen is drawn from
    // its natural rendering, not rendered again at megabytes and a long frame for nothing.
    if (width == texture->width || (width > 2 * texture->width && flat(texture, e))) {
        Variant* v = naturalVariant(texture, e);
        return v ? v->texture : nullptr;
    }
    Variant* v = vectorVariant(texture, e, width);
    return v ? v->texture : nullptr;
}

SDL_Texture* SdlTextureCache::silhouette(const std::shared_ptr<Texture>& texture, SDL_Texture* drawn) {
    if (!texture || !drawn)
        return nullptr;
    Entry& e = entryFor(texture);
    for (auto& v : e.variants) {
        if (v.texture != drawn)
            continue;
        if (!v.white) {
            if (v.width == 0) {
                if (auto pixels = naturalPixels(texture))
                    v.white = uploadSilhouette(renderer_, *pixels);
            } else if (auto raster = ImageDecoder::rasterizeSvg(texture->svgSource, v.width, 0);
                       raster && pixelsComplete(*raster)) {
                v.white = uploadSilhouette(renderer_, *raster);
            }
        }
        return v.white;
    }
    return nullptr;
}

double SdlTextureCache::nextEviction() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [key, e] : entries_)
        for (const Variant& v : e.variants)
            due = std::min(due, clock_.idleFrom(v.lastUsed));
    return due;
}

void SdlTextureCache::evictIdle(double now) {
    // Only the renderings go; the entries and what the last frame asked for wait for the next one.
    for (auto& [key, e] : entries_)
        std::erase_if(e.variants, [&](Variant& v) {
            if (!clock_.idle(v.lastUsed, now))
                return false;
            destroy(v.texture);
            destroy(v.white);
            return true;
        });
}

void SdlTextureCache::endFrame() {
    clock_.endFrame();
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        std::erase_if(e.variants, [&](Variant& v) {
            if (!clock_.idle(v.lastUsed))
                return false;
            destroy(v.texture);
            destroy(v.white);
            return true;
        });
        if (e.owner.expired() || (e.variants.empty() && !e.failed && e.wantedNow.empty())) {
            release(e);
            it = entries_.erase(it);
            continue;
        }
        e.wantedBefore.swap(e.wantedNow);
        e.wantedNow.clear();
        ++it;
    }
    wantsRedraw_ = false;
}

long SdlTextureCache::pixelsHeld() const {
    long pixels = 0;
    for (const auto& [key, e] : entries_)
        for (const Variant& v : e.variants)
            for (SDL_Texture* t : {v.texture, v.white}) {
                int w = 0, h = 0;
                if (t && SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0)
                    pixels += static_cast<long>(w) * h;
            }
    return pixels;
}

size_t SdlTextureCache::rasterisationCount(const Texture* texture) const {
    auto it = entries_.find(texture);
    if (it == entries_.end())
        return 0;
    return std::count_if(it->second.variants.begin(), it->second.variants.end(),
                         [](const Variant& v) { return v.width != 0; });
}

} // namespace engine
