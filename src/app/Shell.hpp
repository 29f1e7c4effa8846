// Shell: the desktop program's command line, and the steps main() puts together: the window,
// the sound, the first scene, screenshots.
#pragma once

#include "app/DesktopHostOptions.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioOutput;
class Engine;
class SdlBackend;
class World;
} // namespace engine

struct ShellOptions {
    int width = 450; // window size (logical points)
    int height = 800;
    bool help = false;
    // The first scene: assets/scenes/<name>, by default the game's loading scene.
    std::string scene = "LoadingScene";
    std::string screenshot; // PNG written after `frames` frames, then the program ends
    int frames = 0;         // frames to run before the screenshot or the end; 0: no limit
    bool timing = false;    // print when the first frame reaches the screen
    DesktopHostOptions host;
    std::vector<std::string> errors; // bad arguments, one line each
};

// Scenes built in code, by the name --scene gives them (a test program's own scenes).
using SceneBuilders = std::map<std::string, std::function<void(engine::World&)>, std::less<>>;

class Shell {
public:
    // The whole desktop program: the command line, the window and the sound, the desktop host,
    // the game from its first scene, frames until the player quits. Once a window was open it
    // ends the process itself (endProcess); before that (--help, a bad argument, no display)
    // it returns the exit status.
    static int run(int argc, const char* const* argv, const SceneBuilders& builtScenes = {});
    // Ends the process with `status` at once, without exit handlers: for after the game's
    // files are closed.
    [[noreturn]] static void endProcess(int status);

    static ShellOptions parse(const std::vector<std::string_view>& arguments);
    static ShellOptions parse(int argc, const char* const* argv);
    static std::string usage();
    // "WxH" with both sides in 1..16384.
    static bool parseSize(std::string_view text, int& width, int& height);

    // The window, with the default fonts from the assets; null (already logged) without a display.
    static std::unique_ptr<engine::SdlBackend> openWindow(const ShellOptions& options);
    // Points the resources at the program's assets folder (see AssetFolder); false, with one
    // line naming where it looked, when there is none.
    static bool findAssets();
    // The SDL2_mixer output for the engine to own, opened in the background so the first frame
    // does not wait for it; silent when there is no audio device.
    static std::unique_ptr<engine::AudioOutput> openAudio(engine::Engine& engine);
    // After `frames` frames, writes the finished frame to `path` and ends the program. `failed` is
    // set when the picture cannot be taken or written.
    static void armScreenshot(engine::Engine& engine, engine::SdlBackend& backend, std::string path,
                              int frames, bool& failed);
    // The game's icon (kIconFile in the assets) on the window, for the taskbar and the window
    // switcher; set once the first frame is drawn.
    static constexpr const char* kIconFile = "icon.svg";
    static void armWindowIcon(engine::Engine& engine, engine::SdlBackend& backend);
    // Ends the program after `frames` frames.
    static void armFrameLimit(engine::Engine& engine, int frames);
    // Prints "first-frame-epoch-ns=<n>" to stdout when the first frame reaches the screen.
    static void armTiming(engine::SdlBackend& backend);
};
