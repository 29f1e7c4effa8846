// SdlTextureCache: the renderer's SDL textures for the engine's textures, with vector images
// rasterised again at the size they are drawn at.
#pragma once

#include "engine/backend/sdl/FrameClock.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct Texture;

// Entries are keyed by the engine texture and dropped when it is gone or its pixels change
// (Texture::version). A vector texture keeps a few rasterisations by width: a size is rasterised
// once it has been asked for in two drawn frames in a row, or when there is nothing else to show;
// while a size keeps changing (a scale animation) the closest rasterisation at hand, or one at
// the natural size, is stretched instead, and `wantsRedraw()` asks for one more frame so the
// settled size comes out crisp. A still picture holds just the rendering it is drawn with.
class SdlTextureCache {
public:
    explicit SdlTextureCache(SDL_Renderer* renderer);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // What to draw a texture with when it covers `pixelWidth` screen pixels across its whole
    // width (vector images; raster images ignore it). Null when the texture cannot be made (the
    // reason is logged once per texture). UVs are the same whatever the rasterisation's size.
    SDL_Texture* get(const std::shared_ptr<Texture>& texture, float pixelWidth = 0.f);
    // The same picture in white with its own alpha, for adding light through its shape; `drawn`
    // is what get() returned this frame for the texture.
    SDL_Texture* silhouette(const std::shared_ptr<Texture>& texture, SDL_Texture* drawn);

    // Whether a texture made here has no transparent pixel (it may then be copied without blending).
    bool opaque(SDL_Texture* texture) const { return opaque_.count(texture) != 0; }
    // Whether a texture made here is one column that stands for every column of its picture (all
    // its rows are plain): it is drawn by stretching that column across the whole source.
    bool column(SDL_Texture* texture) const { return columns_.count(texture) != 0; }

    // Called once per drawn frame: forgets textures that are gone and rasterisations unused for
    // a while.
    void endFrame();
    // Between drawn frames: when the next rasterisation turns idle (FrameClock's steady seconds),
    // and dropping what has turned idle by `now`.
    double nextEviction() const;
    void evictIdle(double now);
    bool wantsRedraw() const { return wantsRedraw_; }

    // For tests and benchmarks.
    size_t entryCount() const { return entries_.size(); }
    size_t rasterisationCount(const Texture* texture) const;
    // Rasterisations at drawn sizes (natural-size renderings aside).
    long rasterisations() const { return rasterised_; }
    // Pixels of every SDL texture held (in memory with a software renderer, on the GPU otherwise).
    long pixelsHeld() const;

    // Vector rasterisations keep both sides within this, and their area within kMaxRasterPixels.
    static constexpr int kMaxRasterSide = 4096;
    static constexpr long kMaxRasterPixels = 3000L * 1500L;
    // Rasterisations kept per vector texture besides the natural one.
    static constexpr size_t kMaxVariants = 4;
    // A rasterisation unused for this many drawn frames, or unused in the latest frame and for
    // this long, is dropped (see FrameClock): what a view left behind goes with the next view's
    // first frames.
    static constexpr long kIdleFrames = 600;
    static constexpr double kIdleSeconds = 1.0;

private:
    struct Variant {
        int width = 0; // 0: the natural rendering from Texture::pixels
        SDL_Texture* texture = nullptr;
        SDL_Texture* white = nullptr;
        long lastUsed = 0;
    };
    struct Entry {
        std::weak_ptr<Texture> owner;
        std::uint64_t version = 0;
        std::vector<Variant> variants;
        std::vector<int> wantedNow, wantedBefore; // widths asked for this frame and the last one
        bool failed = false;
        signed char flat = -1; // whether the picture is one colour all over; -1 until looked at
    };

    Entry& entryFor(const std::shared_ptr<Texture>& texture);
    static std::shared_ptr<const Texture> naturalPixels(const std::shared_ptr<Texture>& texture);
    Variant* naturalVariant(const std::shared_ptr<Texture>& texture, Entry& entry);
    static bool flat(const std::shared_ptr<Texture>& texture, Entry& entry);
    Variant* vectorVariant(const std::shared_ptr<Texture>& texture, Entry& entry, int width);
    void release(Entry& entry);
    SDL_Texture* upload(const Texture& pixels);
    void destroy(SDL_Texture*& texture);

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
    std::unordered_set<SDL_Texture*> opaque_;
    std::unordered_set<SDL_Texture*> columns_;
    FrameClock clock_{kIdleFrames, kIdleSeconds};
    long rasterised_ = 0;
    bool wantsRedraw_ = false;
};

} // namespace engine
