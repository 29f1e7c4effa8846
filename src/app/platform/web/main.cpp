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
    double last = 0.0;
    bool firstShown = false;
};

void frame(void* arg) {
    auto& p = *static_cast<Program*>(arg);
    const double now = emscripten_get_now() / 1000.0;
    // A hidden tab gets no frames: coming back must not fast-forward the game.
    const float dt = static_cast<float>(std::clamp(now - p.last, 0.0, 0.1));
    p.last = now;
    p.engine->step(dt);
    PageProbe::recordFrame(emscripten_get_now() - now * 1000.0);
    if (!p.firstShown && p.backend->framesDrawn() > 0) {
        p.firstShown = true;
        web_page_first_frame();
    }
    if (p.engine->quitting()) {
        emscripten_cancel_main_loop();
        engine::setCurrentHost(nullptr);
        web_page_ended(0);
    }
}

} // namespace

int main() {
    static Program program;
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
    if (!startGame(engine, std::move(start))) {
        web_page_ended(1);
        return 1;
    }
    program.last = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop_arg(frame, &program, 0, 1);
    return 0;
}
