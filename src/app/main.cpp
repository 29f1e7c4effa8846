// The desktop program: reads the command line, opens the SDL2 window and the sound, installs the
// desktop host, starts the game (its loading scene) and runs frames until the window is closed.
#include "app/DesktopHost.hpp"
#include "app/Shell.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/HostService.hpp"
#include "engine/ui/EventSystem.hpp"
#include "screens/RegisterScreensComponents.hpp"

#include <SDL.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    ShellOptions options = Shell::parse(argc, argv);
    if (options.help) {
        std::fputs(Shell::usage().c_str(), stdout);
        return 0;
    }
    if (!options.errors.empty()) {
        for (const std::string& e : options.errors)
            std::fprintf(stderr, "game: %s\n", e.c_str());
        std::fputs(Shell::usage().c_str(), stderr);
        return 2;
    }

    if (!Shell::findAssets())
        return 1;

    int status = 0;
    {
        std::unique_ptr<engine::SdlBackend> window = Shell::openWindow(options);
        if (!window)
            return 1;
        engine::SdlBackend& backend = *window;
        engine::Engine engine(std::move(window));
        engine.setWindowSize(backend.pixelWidth(), backend.pixelHeight());
        engine::installStandardServices(engine);
        engine.service<engine::HostService>();
        engine.service<engine::EventSystem>();
        Shell::openAudio(engine);

        // ---- The host: the phone app's part, played on the desktop. ----
        engine::setCurrentHost(std::make_unique<DesktopHost>(options.host));
        // ---- end of the host ----

        // Every class the game's scenes name, before the first scene is read.
        registerScreensComponents();

        bool screenshotFailed = false;
        if (Shell::startScene(engine, options.scene)) {
            if (!options.screenshot.empty())
                Shell::armScreenshot(engine, options.screenshot, options.frames, screenshotFailed);
            else if (options.frames > 0)
                Shell::armFrameLimit(engine, options.frames);
            if (options.timing)
                Shell::armTiming(backend);
            engine.run();
            status = screenshotFailed ? 1 : 0;
        } else {
            status = 1;
        }
        // The world goes with the engine, and its sound sources with it, before the output.
        engine::setCurrentHost(nullptr);
    }
    engine::setAudioOutput(nullptr);
    SDL_Quit();
    return status;
}
