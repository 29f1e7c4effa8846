// Shell: argument parsing, and the start-up steps of the desktop program.
#include "app/Shell.hpp"

#include "app/DesktopHost.hpp"
#include "engine/backend/sdl/DeferredAudioOutput.hpp"
#include "engine/backend/sdl/PngFile.hpp"
#include "engine/backend/sdl/SdlAudioOutput.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/AssetFolder.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "engine/resources/Resources.hpp"
#include "screens/GameStart.hpp"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <csignal>
#include <unistd.h>

namespace {

bool parseInt(std::string_view text, int& out) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool Shell::parseSize(std::string_view text, int& width, int& height) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos)
        return false;
    int w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    width = w;
    height = h;
    return true;
}

ShellOptions Shell::parse(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args);
}

ShellOptions Shell::parse(const std::vector<std::string_view>& args) {
    ShellOptions o;
    // Switches take their value either as the next argument or after '='.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i], value;
        bool inlineValue = false;
        if (arg.starts_with("--") && arg.find('=') != std::string_view::npos &&
            (arg.starts_with("--size=") || arg.starts_with("--screenshot=") || arg.starts_with("--frames=") ||
             arg.starts_with("--scene="))) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            inlineValue = true;
        }
        auto takeValue = [&](std::string_view name) -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size()) {
                o.errors.push_back(std::string(name) + " needs a value");
                return false;
            }
            value = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--size") {
            if (takeValue(arg) && !parseSize(value, o.width, o.height))
                o.errors.push_back("--size wants WIDTHxHEIGHT in pixels, such as 450x800, not '" +
                                   std::string(value) + "'");
        } else if (arg == "--screenshot") {
            if (takeValue(arg)) {
                if (value.empty())
                    o.errors.push_back("--screenshot needs a file name");
                else
                    o.screenshot = value;
            }
        } else if (arg == "--frames") {
            if (takeValue(arg) && (!parseInt(value, o.frames) || o.frames < 1))
                o.errors.push_back("--frames wants a whole number of frames from 1, not '" +
                                   std::string(value) + "'");
        } else if (arg == "--scene") {
            if (takeValue(arg)) {
                if (value.empty())
                    o.errors.push_back("--scene needs a name");
                else
                    o.scene = value;
            }
        } else if (arg == "--timing") {
            o.timing = true;
        } else if (!o.host.consume(arg)) {
            o.errors.push_back("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (!o.screenshot.empty() && o.frames == 0)
        o.frames = 3; // enough for vector images to settle at their drawn size
    return o;
}

std::string Shell::usage() {
    std::string text =
        "Usage: game [options]\n"
        "  --size WxH          window size, default 450x800 (a phone: --size 1080x2340)\n"
        "  --scene NAME        first scene: assets/scenes/NAME (default LoadingScene, the game)\n"
        "  --screenshot FILE   write the frame to FILE (PNG) after --frames frames, then quit\n"
        "  --frames N          frames to run (default 3 with --screenshot), then quit\n"
        "  --timing            print first-frame-epoch-ns=... when the first frame is shown, and\n"
        "                      frames-presented=N on SIGUSR1\n"
        "  --help              this text\n"
        "Desktop host:\n";
    text += DesktopHostOptions::usage();
    if (text.back() != '\n')
        text += '\n';
    return text;
}

std::unique_ptr<engine::SdlBackend> Shell::openWindow(const ShellOptions& options) {
    engine::SdlBackendOptions b;
    b.width = options.width;
    b.height = options.height;
    const std::string fonts = engine::Resources::root() + "/fonts/";
    b.fonts = {fonts + "Quicksand-Regular.ttf", fonts + "Quicksand-Bold.ttf"};
    b.backdrop = "sprites/board/background";
    // A screenshot run draws its picture off screen when there is no display; a player's run
    // without a window says so and ends.
    b.offscreenWillDo = !options.screenshot.empty();
    return engine::SdlBackend::open(b);
}

bool Shell::findAssets() {
    engine::AssetLookup lookup = engine::AssetFolder::find();
    if (!lookup.found()) {
        engine::Log::error(lookup.report());
        return false;
    }
    engine::Resources::setRoot(lookup.folder);
    return true;
}

namespace {

// Opened once, by the first frame shown or a second after the start, whichever comes first.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait(std::chrono::milliseconds most) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, most, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

} // namespace

std::unique_ptr<engine::AudioOutput> Shell::openAudio(engine::Engine& engine) {
    // The sound system is looked for once the first frame is shown: its libraries (a sound
    // server's client and codecs, tens of them) would otherwise load and relocate while the first
    // frame is made, and hold the process's mappings from it. What is played before is played
    // once the device is open, as for any device still opening.
    auto shown = std::make_shared<Gate>();
    auto output =
        std::make_unique<engine::DeferredAudioOutput>([shown]() -> std::unique_ptr<engine::AudioOutput> {
            shown->wait(std::chrono::seconds(1));
            return engine::SdlAudioOutput::open();
        });
    engine::DeferredAudioOutput* deferred = output.get();
    // Each frame: until the device is open (or known to be missing), then for the device's upkeep
    // (it is let go while nothing sounds); never again without a device.
    auto hook = std::make_shared<int>(0);
    *hook = engine.addHook(engine::Phase::AfterInput, [&engine, deferred, hook, shown] {
        if (engine.frameCount() >= 2)
            shown->open(); // the first frame was presented as this one began
        if (&engine::audioOutput() != deferred) {
            engine.removeHook(*hook);
        } else if (deferred->update()) {
            if (deferred->device())
                deferred->upkeep();
            else
                engine.removeHook(*hook);
        }
    });
    return output;
}

int Shell::run(int argc, const char* const* argv, const SceneBuilders& builtScenes) {
    ShellOptions options = parse(argc, argv);
    if (options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (!options.errors.empty()) {
        for (const std::string& e : options.errors)
            std::fprintf(stderr, "game: %s\n", e.c_str());
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    if (!findAssets())
        return 1;
    // The pictures drawn at start are read as they were last drawn, not rasterised again.
    if (std::string cache = engine::defaultCacheFolder(); !cache.empty())
        engine::ImageDecoder::keepRenderingsIn(cache + "/pictures");

    int status = 1;
    std::unique_ptr<engine::AudioOutput> sound;
    {
        std::unique_ptr<engine::SdlBackend> window = openWindow(options);
        if (!window)
            return 1;
        engine::SdlBackend& backend = *window;
        engine::Engine engine(std::move(window));
        engine.setWindowSize(backend.pixelWidth(), backend.pixelHeight());
        armWindowIcon(engine, backend);

        GameStart start;
        start.services.audio = openAudio(engine);
        start.services.host = std::make_unique<DesktopHost>(options.host);
        start.services.prefsPath = engine::Prefs::defaultPath();
        start.scene = options.scene;
        if (auto built = builtScenes.find(options.scene); built != builtScenes.end())
            start.build = built->second;

        bool screenshotFailed = false;
        if (startGame(engine, std::move(start))) {
            if (!options.screenshot.empty())
                armScreenshot(engine, backend, options.screenshot, options.frames, screenshotFailed);
            else if (options.frames > 0)
                armFrameLimit(engine, options.frames);
            if (options.timing)
                armTiming(backend);
            engine.run();
            status = screenshotFailed ? 1 : 0;
        }
        // The player has quit: the window goes at once. The sound device stays open until the
        // process ends, since closing it waits for the sound system (a buffer, or far longer
        // on a sound server that is slow to answer, or one the device is still being opened on).
        backend.hide();
        sound = engine::takeAudioOutput();
        // The engine lets go of the game, the host (its analytics files written and closed) and
        // the store (closed), then the window.
    }
    (void)sound.release();
    endProcess(status);
}

void Shell::endProcess(int status) {
    // Every file the game writes is closed by now. What is left goes with the process rather
    // than being waited for or torn down: the sound device, HTTP transfers still running on
    // their workers (which a hung server could hold for their whole time-out), the display's
    // connection. _exit also keeps the libraries' exit handlers (libcurl's and the TLS
    // library's clean-up) from running under a transfer that a worker is still in.
    std::fflush(nullptr);
    _exit(status);
}

void Shell::armScreenshot(engine::Engine& engine, engine::SdlBackend& backend, std::string path, int frames,
                          bool& failed) {
    engine.addHook(engine::Phase::AfterDraw, [&engine, &backend, path = std::move(path), frames, &failed] {
        if (engine.frameCount() < frames)
            engine.requestFrameIn(0.0); // counted frames come also on a still screen
        if (engine.frameCount() != frames)
            return;
        auto picture = backend.captureWindow(); // the bars beside the game's frame too
        std::string why = "nothing was captured";
        if (picture && engine::PngFile::save(*picture, path, &why)) {
            engine::Log::info("Screenshot written to " + path);
        } else {
            engine::Log::error("Cannot write the screenshot " + path + ": " + why);
            failed = true;
        }
        engine.quit();
    });
}

void Shell::armWindowIcon(engine::Engine& engine, engine::SdlBackend& backend) {
    // After the first frame is shown (it is presented as the second begins), so that drawing
    // the icon and handing it to the window system do not hold the game's first picture back.
    auto hook = std::make_shared<int>(0);
    *hook = engine.addHook(engine::Phase::AfterDraw, [&engine, &backend, hook] {
        if (engine.frameCount() < 2) {
            engine.requestFrameIn(0.0);
            return;
        }
        engine.removeHook(*hook);
        constexpr int kIconPixels = 64;
        const std::string file = engine::Resources::root() + "/" + kIconFile;
        std::ifstream in(file, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        std::string why = "the file cannot be read";
        auto icon =
            in ? engine::ImageDecoder::rasterizeSvg(source.str(), kIconPixels, kIconPixels, &why) : nullptr;
        if (!icon || icon->format != engine::Texture::Format::RGBA32 || icon->pixels.empty()) {
            engine::Log::warning("The window has no icon: " + file + ": " + why);
            return;
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            icon->pixels.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return;
        SDL_SetWindowIcon(backend.sdlWindow(), surface);
        SDL_FreeSurface(surface);
    });
}

void Shell::armFrameLimit(engine::Engine& engine, int frames) {
    engine.addHook(engine::Phase::AfterDraw, [&engine, frames] {
        if (engine.frameCount() >= frames)
            engine.quit();
        else
            engine.requestFrameIn(0.0); // counted frames come also on a still screen
    });
}

namespace {

// The frames shown so far, printed on SIGUSR1 (bench/drag.sh counts a drag's frames so).
const std::atomic<long>* gPresented = nullptr;

extern "C" void printFramesPresented(int) {
    // Only what a signal handler may do: the digits by hand, one write.
    char line[48] = "frames-presented=";
    size_t n = 17;
    char digits[24];
    int k = 0;
    long v = gPresented ? gPresented->load() : 0;
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && k < 20);
    while (k > 0)
        line[n++] = digits[--k];
    line[n++] = '\n';
    (void)!write(STDOUT_FILENO, line, n);
}

} // namespace

void Shell::armTiming(engine::SdlBackend& backend) {
    gPresented = &backend.presentedCounter();
    std::signal(SIGUSR1, printFramesPresented);
    backend.setFirstPresentCallback([] {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        std::printf("first-frame-epoch-ns=%lld\n", static_cast<long long>(ns));
        std::fflush(stdout);
    });
}
