// SoftwareCanvas: the software-rendered test canvas and small scene helpers.
#include "SoftwareCanvas.hpp"

#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sdltest {

// Lets tests draw a world into memory and read the result back as plain colours. The constructor
// builds the engine, surface, SDL renderer and engine renderer in that order, each later one using
// an earlier one. Tests add nodes under root(), call draw() or drawFramed(), then inspect the
// surface through pixel() and the helpers built on it. Reading before a draw shows only what the
// surface already held.
bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string str(Rgba c) {
    std::string out = "(";
    out.append(std::to_string(c.r)).append(",").append(std::to_string(c.g)).append(",");
    out.append(std::to_string(c.b)).append(",").append(std::to_string(c.a)).append(")");
    return out;
}

std::string assetsFolder() {
    // A set but empty variable counts as unset, so the source tree's folder is used.
    const char* env = std::getenv("GAME_ASSETS_DIR");
    return env && *env ? env : GAME_SOURCE_DIR "/assets";
}

engine::SdlTextCache::Fonts defaultFonts() {
    return {assetsFolder() + "/fonts/Quicksand-Regular.ttf", assetsFolder() + "/fonts/Quicksand-Bold.ttf"};
}

SoftwareCanvas::SoftwareCanvas(int width, int height, Uint32 format)
    : driver_(width, height), width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!surface_)
        throw std::runtime_error(SDL_GetError());
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_)
        throw std::runtime_error(SDL_GetError());
    renderer_ = std::make_unique<engine::SdlRenderer>(sdl_, defaultFonts());
}

SoftwareCanvas::~SoftwareCanvas() {
    // The engine's renderer was built on sdl_, so it goes first; left to member destruction it
    // would outlive the SDL renderer and SDL itself.
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    SDL_Quit(); // frees SDL's per-thread error text
}

void SoftwareCanvas::draw() {
    renderer_->draw(world());
}

void SoftwareCanvas::drawFramed() {
    renderer_->draw(world(), driver_.engine().frame());
}

Rgba SoftwareCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {-1, -1, -1, -1};
    // Surface rows run from the top while y counts from the bottom: with height 400, y = 0 reads
    // row 399. The pitch, not width times 4, gives the distance between rows.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                      static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(surface_->pitch);
    Uint32 value = 0;
    std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, surface_->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// World (0, 0) is the surface's centre and one scale serves both axes. On a 300 x 400 surface k is
// 0.4, so world (100, 50) reads pixel (190, 220).
Rgba SoftwareCanvas::pixelAtWorld(float x, float y) const {
    // draw() spreads the 750-unit canvas over the whole surface, whatever frame the engine fits.
    const float k = static_cast<float>(width_) / engine::kDesignWidth;
    return pixel(static_cast<int>(x * k + width_ * 0.5f), static_cast<int>(y * k + height_ * 0.5f));
}

// The upper bounds are exclusive. Positions off the surface read as -1 in each channel, so they
// count as different from an opaque colour.
int SoftwareCanvas::countDifferent(int x0, int y0, int x1, int y1, Rgba from, int tolerance) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!near(pixel(x, y), from, tolerance))
                ++n;
    return n;
}

engine::Node* SoftwareCanvas::root() {
    if (!root_) {
        root_ = world().createRoot("Root");
        root_->setAnchors({0, 0}, {1, 1});
        root_->setSizeDelta({0, 0});
        auto* bg = root_->addComponent<engine::Image>();
        bg->setColor({1, 1, 1, 1});
    }
    return root_;
}

engine::Node* rect(engine::Node* parent, const std::string& name, engine::Vec2 at, engine::Vec2 size,
                   engine::Color color) {
    engine::Node* n = parent->createChild(name);
    n->setSizeDelta(size);
    n->setAnchoredPosition(at);
    n->addComponent<engine::Image>()->setColor(color);
    return n;
}

std::shared_ptr<engine::Texture> texture(int w, int h, const std::vector<Rgba>& cells) {
    auto t = std::make_shared<engine::Texture>();
    t->width = w * kCell;
    t->height = h * kCell;
    t->format = engine::Texture::Format::RGBA32;
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            // Integer division maps pixels to cells: with w = 2, pixel (9, 8) takes cells[3]. The
            // vector must hold at least w * h cells.
            const Rgba& p = cells[static_cast<size_t>((y / kCell) * w + x / kCell)];
            for (int v : {p.r, p.g, p.b, p.a})
                t->pixels.push_back(static_cast<std::uint8_t>(v));
        }
    t->version = 1;
    return t;
}

engine::SpritePtr sprite(std::shared_ptr<engine::Texture> texture) {
    auto s = std::make_shared<engine::Sprite>();
    s->texture = texture;
    s->rect = {0.f, 0.f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return s;
}

} // namespace sdltest
