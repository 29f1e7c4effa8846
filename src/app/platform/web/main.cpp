// The browser program: the page's canvas, Web Audio and storage as the platform, the desktop
// host's placeholders for the phone app's part, and frames driven by the page. The assets are in
// /assets before this runs (the page unpacks them); the switches come from the page's address
// (?video=instant is --video=instant).
#include "app/DesktopHost.hpp"
#include "app/PageProbe.hpp"
#include "engine/backend/web/WebAudioOutput.hpp"
#include "engine/backend/web/WebBackend.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/SceneManager.hpp"
#include "screens/GameStart.hpp"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

EM_JS(char*, web_page_switches, (), {
    const text = Module.gamePage.switches();
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});
EM_JS(void, web_page_ended, (int status), { Module.gamePage.ended(status); });
EM_JS(void, web_page_first_frame, (), { Module.gamePage.firstFrame(); });

// The host's switches, one per line.
DesktopHostOptions hostOptions() {
    DesktopHostOptions options;
    char* text = web_page_switches();
    std::string all = text ? text : "";
    std::free(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string sw = all.substr(start, end - start);
        if (!sw.empty() && !options.consume(sw))
            engine::Log::warning("Page: unknown switch " + sw);
        start = end + 1;
    }
    return options;
}

struct Program {
    engine::Engine* engine = nullptr;
    engine::WebBackend* backend = nullptr;
    std::shared_ptr<engine::SceneLoadOperation> firstScene; // the loading scene, until it is in
    double last = 0.0;
    double idle = 0.0; // what the last frame said the game may sleep
    bool firstShown = false;
};

Program& program() {
    static Program p;
    return p;
}

// The page's frame loop (boot.js): a frame at the display's next one while anything moves, else
// none until the game is due (a timer it asked for) or something happens; no frame while hidden.
EM_JS(void, web_loop_start, (), { Module.gameLoop.start(); });
EM_JS(void, web_loop_wake, (), { Module.gameLoop.wake(); });

} // namespace

// One frame, run by the page's frame loop. Answers how long the game may sleep before the next
// one, in seconds (0: at the display's next frame; infinity: until something happens), or -1
// once the game has ended.
extern "C" EMSCRIPTEN_KEEPALIVE double web_frame() {
    Program& p = program();
    const double now = emscripten_get_now() / 1000.0;
    const double elapsed = std::max(0.0, now - p.last);
    p.last = now;
    if (p.idle > 0.0) {
        // The game slept: its timers and countdowns get all of the sleep, as on the desktop.
        p.engine->step(static_cast<float>(elapsed), static_cast<float>(elapsed));
    } else {
        // A stall (a hidden tab mid-animation) must not fast-forward what moves.
        p.engine->step(static_cast<float>(std::min(elapsed, 0.1)));
    }
    if (PageProbe::frameObserver)
        PageProbe::frameObserver(emscripten_get_now() - now * 1000.0);
    if (p.firstScene && p.firstScene->isDone()) {
        if (p.firstScene->failed()) {
            // Logged by the scene manager; the page says the game could not start.
            web_page_ended(1);
            return -1.0;
        }
        p.firstScene.reset();
    }
    // The page's cover stays up until a frame shows the first scene.
    if (!p.firstShown && !p.firstScene && p.backend->framesDrawn() > 0) {
        p.firstShown = true;
        web_page_first_frame();
    }
    if (p.engine->quitting()) {
        // The page stays open with a word and a button to play again: no frames until then.
        web_page_ended(0);
        return -1.0;
    }
    // A picture still on its way is drawn once it is in: until then the frames go on.
    p.idle = p.backend->renderer().wantsRedraw() ? 0.0 : p.engine->idleSeconds();
    return p.idle;
}

// The page's "play again" after the game ended: the same game goes on from where it was left.
extern "C" EMSCRIPTEN_KEEPALIVE void web_restart() {
    Program& p = program();
    if (!p.engine || !p.engine->quitting())
        return;
    p.engine->cancelQuit();
    p.last = emscripten_get_now() / 1000.0;
    p.idle = 0.0;
    p.engine->markDirty();
    web_loop_start();
}

int main() {
    Program& program = ::program();
    auto backend = std::make_unique<engine::WebBackend>(engine::WebRenderer::Fonts{
        "/assets/fonts/Quicksand-Regular.ttf", "/assets/fonts/Quicksand-Bold.ttf"});
    program.backend = backend.get();
    // The page lives until it is closed: the engine is never torn down.
    program.engine = new engine::Engine(std::move(backend));
    engine::Engine& engine = *program.engine;
    engine.setWindowSize(program.backend->pixelWidth(), program.backend->pixelHeight());
    GameStart start;
    start.services.host = std::make_unique<DesktopHost>(hostOptions());
    start.services.audio = std::make_unique<engine::WebAudioOutput>();
    start.services.prefsPath = engine::Prefs::defaultPath();
    // The first scene is read and built a slice of each frame, as every load in a page is, so
    // that the program's start holds the page for no long task.
    start.build = [&program, scene = start.scene](engine::World&) {
        program.firstScene = engine::SceneManager::get().loadSceneAsync(scene);
    };
    if (!startGame(engine, std::move(start))) {
        web_page_ended(1);
        return 1;
    }
    program.last = emscripten_get_now() / 1000.0;
    // Host messages and finished transfers wake a sleeping game.
    engine::Engine::setWaker(&web_loop_wake);
    web_loop_start();
    return 0;
}
