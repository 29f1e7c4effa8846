// SoftwareCanvas: a headless engine and an SDL software renderer on a surface of the same size,
// so tests can draw the world and read back pixels without a window.
#pragma once

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/backend/sdl/SdlRenderer.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Node.hpp"

#include <SDL.h>

#include <memory>
#include <string>

namespace sdltest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Within `tolerance` on every channel.
bool near(Rgba a, Rgba b, int tolerance = 3);
std::string str(Rgba c);

std::string assetsFolder();
engine::SdlTextCache::Fonts defaultFonts();

class SoftwareCanvas {
public:
    // `format` is the surface's: a window's is usually ARGB8888, in which SDL scales pictures
    // with filtering (it copies them unfiltered into other formats).
    explicit SoftwareCanvas(int width = 300, int height = 400, Uint32 format = SDL_PIXELFORMAT_RGBA32);
    ~SoftwareCanvas();

    engine::TestDriver& driver() { return driver_; }
    engine::World& world() { return driver_.world(); }
    engine::SdlRenderer& renderer() { return *renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the world once over the whole surface.
    void draw();
    // Draws it into the engine's frame for the surface, the pillarbox around it.
    void drawFramed();
    // The pixel at x from the left, y from the bottom (the engine's screen convention).
    Rgba pixel(int x, int y) const;
    // The pixel under a world point, as draw() puts it.
    Rgba pixelAtWorld(float x, float y) const;
    // Pixels in a screen rectangle (from the bottom left) whose colour differs from `from` by
    // more than `tolerance`.
    int countDifferent(int x0, int y0, int x1, int y1, Rgba from, int tolerance = 24) const;

    // A full-screen root to build on, with a white background image.
    engine::Node* root();

private:
    engine::TestDriver driver_;
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    engine::Node* root_ = nullptr;
};

// A node with a plain Image of a colour, centred at `at` (world units) with a size.
engine::Node* rect(engine::Node* parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                   engine::Color color);
// A texture of w x h cells of colour (rows from the top), each cell `cell` x `cell` pixels: SDL's
// software renderer samples textures of one or two pixels across unreliably.
constexpr int kCell = 8;
std::shared_ptr<engine::Texture> texture(int w, int h, const std::vector<Rgba>& cells);
engine::SpritePtr sprite(std::shared_ptr<engine::Texture> texture);

} // namespace sdltest
