// Drawing costs: one frame of a busy game screen (a 10x10 board, 30 pieces, texts, a clipped tray)
// at 1080x1920, on SDL's software renderer in memory and, when there is a display, in a window
// with the renderer the machine offers and with the software one.
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/backend/sdl/SdlRenderer.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/World.hpp"
#include "engine/render/LightSweep.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/Text.hpp"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace engine;

namespace {

// Times SdlRenderer drawing one fixed game-like screen, either into a memory surface or through a
// real window. The small helpers make sprites, nodes and texts, and buildBusyScreen assembles them
// in a World and hands back the material shared by the board tiles, so a benchmark can set the
// sweep before it draws. Each benchmark draws a few frames untimed first, then loops over draw
// plus the call that makes SDL carry out the work. Teardown order matters throughout: the
// SdlRenderer goes before the SDL_Renderer it draws with, and that goes before its surface.
constexpr int kWidth = 1080, kHeight = 1920;

SdlTextCache::Fonts fonts() {
    const std::string dir = GAME_SOURCE_DIR "/assets/fonts/";
    return {dir + "Quicksand-Regular.ttf", dir + "Quicksand-Bold.ttf"};
}

// The sprite's rect spans the whole decoded picture in pixels. Callers make a sprite once and give
// the same pointer to many nodes instead of decoding per node.
SpritePtr svgSprite(const std::string& source) {
    auto texture = ImageDecoder::decodeSvg(source);
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->rect = {0.f, 0.f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    return sprite;
}

// Both colours are pasted into quoted fill attributes, so they must be valid SVG colours. The body
// covers x 9 to 91 over a rim of 4 to 96, which leaves 5 units of rim showing on each side.
std::string tile(const char* body, const char* rim) {
    return std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<rect x="4" y="9" width="92" height="89" rx="18" fill="#3A2A1A" fill-opacity="0.28"/>
<rect x="4" y="3" width="92" height="90" rx="18" fill=")svg") +
           rim + R"svg("/><rect x="9" y="8" width="82" height="80" rx="14" fill=")svg" + body +
           R"svg("/><rect x="16" y="13" width="68" height="22" rx="11" fill="#FFFFFF" fill-opacity="0.3"/></svg>)svg";
}

Node* box(Node* parent, const std::string& name, Vec2 size, Vec2 at) {
    Node* n = parent->createChild(name);
    n->setSizeDelta(size);
    n->setAnchoredPosition(at);
    return n;
}

// Returns the component so that a caller can override the dark default colour, as the buttons do
// with white.
Text* label(Node* n, const std::string& s, int size, bool bold) {
    auto* t = n->addComponent<Text>();
    t->setText(s);
    t->fontSize = size;
    t->bold = bold;
    t->setColor(Color::rgba8(46, 58, 72));
    return t;
}

// The busy screen: background, top bar with texts, a 10x10 board of cells with 30 piece tiles
// (sharing one light-sweep material), a clipped tray with 8 pieces, two buttons with labels.
MaterialPtr buildBusyScreen(World& world) {
    Node* root = world.createRoot("Busy");
    root->setAnchors({0, 0}, {1, 1});
    root->setSizeDelta({0, 0});
    root->addComponent<Image>()->setSprite(
        svgSprite(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="128">
<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="128"><stop offset="0" stop-color="#FFF3DF"/>
<stop offset="1" stop-color="#CFEDEA"/></linearGradient></defs><rect width="64" height="128" fill="url(#g)"/></svg>)svg"));

    label(box(root, "Level", {400, 80}, {0, 560}), "Level 27", 56, true);
    label(box(root, "Coins", {220, 70}, {250, 620}), "12,480", 40, true);
    label(box(root, "Hint", {600, 60}, {0, 480}), "Fill the board with every piece", 32, false);

    auto cell = svgSprite(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<rect x="4" y="4" width="92" height="92" rx="17" fill="#8496A8"/><rect x="8" y="10" width="84" height="82" rx="14" fill="#A3B3C2"/></svg>)svg");
    SpritePtr pieces[3] = {svgSprite(tile("#E8743B", "#FFB27A")), svgSprite(tile("#2F8F9D", "#8FD3DA")),
                           svgSprite(tile("#E9B824", "#FFE48A"))};
    // One material serves all the board tiles, so a single setFloat through the returned pointer
    // changes the sweep on every one of them.
    auto material = std::make_shared<Material>();
    material->shader = LightSweep::kShader;
    material->setFloat(LightSweep::kPosition, 0.f);
    Node* board = box(root, "Board", {700, 700}, {0, 60});
    int placed = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // Cells of 68 on a pitch of 70 leave a gap of 2. The 4.5 centres the grid: column 0
            // lands at -315 and column 9 at 315, while row 0 gets the largest y.
            Node* n = box(board, "Cell", {68, 68}, {(c - 4.5f) * 70.f, (4.5f - r) * 70.f});
            n->addComponent<Image>()->setSprite(cell);
            // Scatters the tiles without randomness, so every run draws the same screen. As 3 and
            // 10 share no factor, each row hits exactly three columns (row 0: 0, 4 and 7), and ten
            // rows give exactly 30 tiles.
            if ((r * 7 + c * 3) % 10 < 3 && placed < 30) {
                auto* img = box(n, "Tile", {68, 68}, {0, 0})->addComponent<Image>();
                img->setSprite(pieces[placed % 3]);
                img->setMaterial(material);
                ++placed;
            }
        }

    Node* tray = box(root, "Tray", {700, 150}, {0, -420});
    tray->addComponent<Image>()->setColor(Color::rgba8(255, 255, 255, 110));
    tray->addComponent<RectMask2D>();
    // Slot centres run from -300 to 575 while the tray reaches only 350 to each side, so the mask
    // has real work: slot 5, at 325, is cut by the right edge and slots 6 and 7 lie wholly
    // outside.
    for (int i = 0; i < 8; ++i)
        box(tray, "Slot", {110, 110}, {-300.f + i * 125.f, 0})
            ->addComponent<Image>()
            ->setSprite(pieces[i % 3]);

    for (int i = 0; i < 2; ++i) {
        Node* b = box(root, "Button", {300, 110}, {i ? 170.f : -170.f, -580});
        b->addComponent<Image>()->setColor(Color::rgba8(200, 80, 30));
        label(box(b, "Label", {300, 110}, {0, 0}), i ? "Hint" : "Retry", 44, true)->setColor({1, 1, 1, 1});
    }
    return material;
}

// The software renderer drawing into memory: what a machine without a GPU pays per frame.
void BM_BusyFrameSoftwareInMemory(benchmark::State& state) {
    TestDriver driver(kWidth, kHeight);
    MaterialPtr sweep = buildBusyScreen(driver.world());
    // The argument is 0 or 1: 0 keeps the position 0 set by buildBusyScreen, 1 moves it to 0.5 for
    // all board tiles.
    if (state.range(0))
        sweep->setFloat(LightSweep::kPosition, 0.5f);
    // The software renderer writes straight into this surface's pixels, so the surface must
    // outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block ends this object's life before SDL_DestroyRenderer, which also frees the
        // textures made with that renderer.
        SdlRenderer renderer(sdl, fonts());
        renderer.draw(driver.world()); // rasterise the pictures and texts once
        renderer.draw(driver.world());
        for (auto _ : state) {
            renderer.draw(driver.world());
            // SDL may queue draw commands; the flush makes it execute them inside the timed
            // iteration.
            SDL_RenderFlush(sdl);
        }
        state.counters["draw_calls"] = static_cast<double>(renderer.stats().drawCalls);
        state.counters["quads"] = static_cast<double>(renderer.stats().quads);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_BusyFrameSoftwareInMemory)->ArgName("sweep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same screen while one piece of the tray is dragged: each frame draws again only where the
// piece was and is.
void BM_DragFrameSoftwareInMemory(benchmark::State& state) {
    TestDriver driver(kWidth, kHeight);
    buildBusyScreen(driver.world());
    Node* piece = driver.find("Root/Tray/Slot");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer renderer(sdl, fonts());
        // Set before the warm-up draws, so that they already run in the mode being timed.
        renderer.reuseLastFrame = true;
        renderer.draw(driver.world());
        renderer.draw(driver.world());
        float x = 0.f;
        for (auto _ : state) {
            // x climbs by 3 per frame up to 303, the first value above 300, and then starts again
            // at 0.
            x = x > 300.f ? 0.f : x + 3.f;
            if (piece)
                piece->setLocalPosition({-300.f + x, x, 0.f});
            renderer.draw(driver.world(), driver.engine().frame());
            SDL_RenderFlush(sdl);
        }
        state.counters["draw_calls"] = static_cast<double>(renderer.stats().drawCalls);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DragFrameSoftwareInMemory)->Unit(benchmark::kMillisecond);

// A window's renderer, drawing and presenting (vsync off, so the figure is the work itself).
void windowFrame(benchmark::State& state, const char* driverName) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (bench/measure.sh does)");
        return;
    }
    // SDL reads both hints when it creates the renderer, so they have to be set before the backend
    // opens.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driverName);
    SdlBackendOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.fonts = fonts();
    auto backend = SdlBackend::open(options);
    if (!backend) {
        state.SkipWithError("no window");
        return;
    }
    // A window of another size would fill a different number of pixels, and its times could not be
    // set beside the in-memory ones.
    if (backend->pixelWidth() != kWidth || backend->pixelHeight() != kHeight) {
        state.SkipWithError("the display is too small for a 1080x1920 window");
        return;
    }
    // The backend is moved into the Engine below, so this plain pointer is valid only while that
    // engine lives.
    SdlBackend* sdl = backend.get();
    sdl->renderer().reuseLastFrame = false; // the whole frame, every frame
    // The driver hint is only a request, so the label reports the renderer actually in use.
    const std::string name = sdl->rendererName();
    {
        Engine engine(std::move(backend));
        engine.setWindowSize(kWidth, kHeight);
        MaterialPtr sweep = buildBusyScreen(engine.world());
        sweep->setFloat(LightSweep::kPosition, 0.5f);
        for (int i = 0; i < 3; ++i) {
            sdl->renderer().draw(engine.world());
            SDL_RenderPresent(sdl->renderer().sdl());
        }
        for (auto _ : state) {
            sdl->renderer().draw(engine.world());
            // Presenting also flushes the queued commands, so no separate SDL_RenderFlush is
            // needed here.
            SDL_RenderPresent(sdl->renderer().sdl());
        }
        state.SetLabel(name);
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
}
void BM_BusyFrameWindowDefaultRenderer(benchmark::State& state) {
    windowFrame(state, "");
}
void BM_BusyFrameWindowSoftwareRenderer(benchmark::State& state) {
    windowFrame(state, "software");
}
// OpenGL whatever the machine has underneath (on a machine without a GPU: Mesa's llvmpipe).
void BM_BusyFrameWindowOpenGL(benchmark::State& state) {
    windowFrame(state, "opengl");
}
// Without a display these three report an error and are skipped, while the in-memory benchmarks
// still run.
BENCHMARK(BM_BusyFrameWindowDefaultRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrameWindowSoftwareRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrameWindowOpenGL)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
