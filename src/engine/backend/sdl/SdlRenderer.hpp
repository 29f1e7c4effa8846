// SdlRenderer: draws the world's UI tree with an SDL_Renderer and reads finished frames back.
#pragma once

#include "engine/backend/sdl/SdlTextCache.hpp"
#include "engine/backend/sdl/SdlTextureCache.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/ScreenFrame.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/LightSweep.hpp"

#include <SDL_render.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

class World;
struct Texture;

// Works with any SDL renderer: a window's, or a software renderer on a surface (tests and
// benchmarks). The design canvas is 750 units across the frame, whatever its size in pixels,
// with the origin at the centre and y up; the frame is the whole output unless one is given.
// Around a frame narrower than the output the backdrop is drawn, stretched over the whole output
// and shaded a little, so that the game's own background seems to run on at the sides.
//
// What is drawn is the world's DrawList, carried out command by command: the tree order, the
// clips and the sizes pictures and texts are rendered at are the list's. Here are only the
// renderings (SdlTextureCache, SdlTextCache) and how SDL draws them fastest: upright quads as
// blits on whole pixels, others as geometry, the light sweep as added light through the
// picture's silhouette.
class SdlRenderer {
public:
    struct Stats {
        long drawCalls = 0; // geometry batches sent to SDL this frame
        long quads = 0;     // textured or coloured quads
        long sweeps = 0;    // images that had light added
        long clipChanges = 0;
    };

    SdlRenderer(SDL_Renderer* renderer, SdlTextCache::Fonts fonts);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears and draws a whole frame into the renderer's target (without presenting it).
    void draw(World& world);
    // forCapture leaves the host's layers out (Node::hostLayer). With reuseLastFrame only what
    // changed since the last frame is drawn again; false when nothing changed, and nothing was
    // drawn.
    bool draw(World& world, const ScreenFrame& frame, bool forCapture = false);
    // The output keeps what was drawn until it is drawn over (SDL's software renderer on a
    // window's surface, or on a surface of its own), so a frame need only draw what changed.
    bool reuseLastFrame = false;
    // The output lost what was drawn (a window exposed or resized): the next frame draws it all.
    void invalidate() { lastKept_ = false; }
    // The part of the frame the last frame drew again (frame pixels from the top left); empty
    // when it drew all of it.
    SDL_Rect lastDamage() const { return damage_; }
    // The commands of the last frame drawn.
    const DrawList& drawList() const { return list_; }
    // A rectangle of what was drawn (frame pixels, origin at the frame's bottom left) as a 24-bit
    // RGB texture, rows from the top. The texture has the size asked for, fractions dropped; parts
    // outside the frame are black. Null for an empty rectangle or when the renderer cannot read.
    std::shared_ptr<Texture> readPixels(Rect pixels);
    // The whole output, the pillarbox too.
    std::shared_ptr<Texture> readOutputPixels();

    // Something drawn in the last frame will look better in the next one (a vector image whose
    // size has just settled): worth a redraw even if nothing changed.
    bool wantsRedraw() const { return wantsRedraw_; }
    // A still screen draws nothing, so what the last frames left unused is dropped between them:
    // when the next of it turns idle (FrameClock's steady seconds), and dropping what has by `now`.
    double nextEviction() const { return std::min(textures_.nextEviction(), texts_.nextEviction()); }
    void evictIdle(double now) {
        textures_.evictIdle(now);
        texts_.evictIdle(now);
    }
    const Stats& stats() const { return stats_; }
    SDL_Renderer* sdl() const { return renderer_; }
    SdlTextureCache& textures() { return textures_; }
    SdlTextCache& texts() { return texts_; }

    Color clearColor{0.f, 0.f, 0.f, 1.f};
    // Drawn at the sides of a frame narrower than the output; none: the clear colour.
    SpritePtr backdrop;
    // How much darker the sides are than the backdrop (0 none, 1 black).
    float sideShade = 0.06f;

private:
    void drawBackdrop(int outputWidth, int outputHeight);
    void execute(const DrawCommand& c);
    void clip(const DrawCommand& c);
    void drawPicture(const DrawCommand& c);
    void drawText(const DrawCommand& c);
    void drawSweep(const DrawCommand& c);
    // One quad of `local` space showing the texture between two UV corners (v from the top), or
    // filled with the colour without a texture: blitted at once when the node is upright,
    // otherwise added to the geometry that submit() sends.
    void quad(SDL_Texture* texture, const Affine& m, const Rect& local, SDL_FPoint uvBottomLeft,
              SDL_FPoint uvTopRight, SDL_Color color);
    void submit(SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

    SDL_Renderer* renderer_;
    SdlTextureCache textures_;
    SdlTextCache texts_;
    int width_ = 0, height_ = 0; // the frame's size
    SDL_Rect frame_{0, 0, 0, 0}; // where the frame lies on the output, y from the top
    float pixelsPerUnit_ = 1.f;
    DrawList list_, lastList_;
    bool lastKept_ = false; // the output holds lastList_ as drawn
    int lastOutW_ = 0, lastOutH_ = 0;
    SDL_Rect damage_{0, 0, 0, 0};        // what this frame draws again, when not all of it
    bool skipping_ = false;              // under a clip that misses the damage
    SDL_Texture* lastPicture_ = nullptr; // what the last Picture command drew with, for its sweep
    bool wantsRedraw_ = false;
    std::vector<LightSweep::Vertex> triangles_;
    Stats stats_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
