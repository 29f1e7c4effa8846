// SdlBackend: window and renderer set-up, event pumping, deferred presentation and frame pacing.
#include "engine/backend/sdl/SdlBackend.hpp"

#include "engine/core/Assets.hpp"
#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/resources/Resources.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {

namespace {

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Whether the machine has a graphics device. Without one an "accelerated" renderer is GL emulated
// on the processor, which costs far more memory and start-up time than SDL's own software
// renderer for what this game draws.
bool hasGpu() {
#if defined(__linux__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("card") || name.starts_with("renderD"))
            return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

// The event that ends the main loop's sleep when another thread wakes it; one at a time is
// queued however many wakes come before the loop takes it.
Uint32 gWakeEvent = 0;
std::atomic<bool> gWakePending{false};

void pushWake() {
    if (gWakePending.exchange(true))
        return;
    SDL_Event e{};
    e.type = gWakeEvent;
    if (SDL_PushEvent(&e) != 1)
        gWakePending.store(false);
}

// A window that does not fit the display is shrunk to fit, keeping its shape.
void fitToDisplay(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return;
    if (w <= usable.w && h <= usable.h)
        return;
    const double k = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h);
    const int fw = std::max(1, static_cast<int>(w * k)), fh = std::max(1, static_cast<int>(h * k));
    Log::info("Window " + std::to_string(w) + "x" + std::to_string(h) +
              " does not fit the display; opened at " + std::to_string(fw) + "x" + std::to_string(fh));
    w = fw;
    h = fh;
}

} // namespace

std::unique_ptr<SdlBackend> SdlBackend::open(const SdlBackendOptions& options) {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The game takes no typed text, yet SDL opens Xlib's input method with the display, which
    // reads the locale's whole compose table (thousands of lines, a few milliseconds of every
    // start). It is given an empty one, unless the player named their own.
    const bool composeNamed = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeNamed)
        setenv("XCOMPOSEFILE", "/dev/null", 0);
    const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!composeNamed)
        unsetenv("XCOMPOSEFILE");
    if (videoStarted != 0) {
        Log::error(std::string("No display to open the window on (") + SDL_GetError() + ")");
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        // SDL falls back to drawing off screen when it reaches no display (none set, or one too
        // busy to answer): a player's program would then run on with no window, for ever.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // SDL_VIDEODRIVER included
        if (!options.offscreenWillDo && !(asked && std::strstr(asked, driver.c_str()))) {
            Log::error("Cannot open the window: no display could be reached (SDL fell back to its '" +
                       driver + "' video driver)");
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return nullptr;
        }
        Log::warning("No display found; drawing off screen (SDL video driver '" + driver + "')");
    }

    // Unless the player picked a renderer, a machine without a graphics device draws in software,
    // straight into the window (no GL underneath the window's surface either).
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool software = (!chosen || !*chosen) && !hasGpu();
    if (software) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Log::info("No graphics device found; drawing with the software renderer");
    }

    std::unique_ptr<SdlBackend> b(new SdlBackend());
    int w = std::max(options.width, 1), h = std::max(options.height, 1);
    fitToDisplay(w, h);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    b->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!b->window_) {
        Log::error(std::string("Cannot open the window (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    if (!software)
        b->sdlRenderer_ =
            SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!b->sdlRenderer_ && !software) {
        Log::info(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
    }
    if (!b->sdlRenderer_)
        b->sdlRenderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->sdlRenderer_) {
        Log::error(std::string("Cannot draw into the window (") + SDL_GetError() + ")");
        return nullptr; // the destructor closes the window
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(b->sdlRenderer_, &info) == 0) {
        b->rendererName_ = info.name ? info.name : "";
        // SDL's software renderer says vsync but has none to wait for.
        b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && b->rendererName_ != "software";
    }
    SDL_SetRenderDrawBlendMode(b->sdlRenderer_, SDL_BLENDMODE_BLEND);
    b->renderer_ = std::make_unique<SdlRenderer>(b->sdlRenderer_, options.fonts);
    // The software renderer draws into the window's own surface, which keeps the last frame: only
    // what changed is drawn again. A GL back buffer is undefined after a present, so the others
    // draw into a picture of the window's size that keeps the frame (see keptFrame()), copied
    // whole to the back buffer for each present.
    b->keepsFrame_ = b->rendererName_ != "software" && SDL_RenderTargetSupported(b->sdlRenderer_);
    b->renderer_->reuseLastFrame = b->rendererName_ == "software" || b->keepsFrame_;
    b->backdrop_ = options.backdrop;
    b->updateMetrics();
    Log::info("Window " + std::to_string(b->metrics_.windowWidth) + "x" +
              std::to_string(b->metrics_.windowHeight) + ", drawing " + std::to_string(b->pixelWidth_) + "x" +
              std::to_string(b->pixelHeight_) + " pixels with the " + b->rendererName_ + " renderer" +
              (b->vsync_ ? ", vsync" : ""));
    b->frameSeconds_ = b->displayFrameSeconds();
    // No frame before the first: it is drawn and shown at once, not a display frame after the
    // window opened.
    b->lastFrameStart_ = -std::numeric_limits<double>::infinity();
    if (gWakeEvent == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        gWakeEvent = type == static_cast<Uint32>(-1) ? 0 : type;
    }
    if (gWakeEvent != 0) {
        gWakePending.store(false);
        Engine::setWaker(pushWake);
    } else {
        Log::warning("No event left to wake the window's loop with; it wakes at least once a second");
    }
    return b;
}

SdlBackend::~SdlBackend() {
    Engine::setWaker(nullptr);
    renderer_.reset(); // its textures belong to the SDL renderer
    if (kept_)
        SDL_DestroyTexture(kept_);
    if (sdlRenderer_)
        SDL_DestroyRenderer(sdlRenderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::hide() {
    if (window_)
        SDL_HideWindow(window_);
}

double SdlBackend::displayFrameSeconds() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return kFrameSeconds; // unknown: 60 a second
}

void SdlBackend::updateMetrics() {
    SDL_GetWindowSize(window_, &metrics_.windowWidth, &metrics_.windowHeight);
    int pw = 0, ph = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph) != 0 || pw <= 0 || ph <= 0)
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    metrics_.windowWidth = std::max(metrics_.windowWidth, 1);
    metrics_.windowHeight = std::max(metrics_.windowHeight, 1);
    pixelWidth_ = metrics_.pixelWidth = std::max(pw, 1);
    pixelHeight_ = metrics_.pixelHeight = std::max(ph, 1);
}

bool SdlBackend::take(const SDL_Event& e) {
    if (gWakeEvent != 0 && e.type == gWakeEvent) {
        gWakePending.store(false);
        return true;
    }
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            updateMetrics();
            frameSeconds_ = displayFrameSeconds();
            repaint_ = true;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            repaint_ = true;
            break;
        default:
            break;
        }
        input_.handle(e, metrics_, pending_);
        return true;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        repaint_ = true;
        return true;
    case SDL_MOUSEMOTION:
    case SDL_FINGERMOTION:
        input_.handle(e, metrics_, pending_);
        return input_.pressed(); // hovering alone can wait for the next frame
    default: {
        size_t before = pending_.size();
        input_.handle(e, metrics_, pending_);
        return pending_.size() != before;
    }
    }
}

void SdlBackend::pollEvents(Input& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        take(e);
    for (const Input::Event& ev : pending_)
        input.queue(ev);
    pending_.clear();
    if (pixelWidth_ != reportedWidth_ || pixelHeight_ != reportedHeight_) {
        reportedWidth_ = pixelWidth_;
        reportedHeight_ = pixelHeight_;
        if (Engine::exists())
            Engine::get().setWindowSize(pixelWidth_, pixelHeight_);
    }
}

void SdlBackend::drawFrame(bool forCapture) {
    if (frame_.pillarboxed() && !backdropLoaded_) {
        // Only a window wider than a phone needs it, and only once.
        backdropLoaded_ = true;
        if (!backdrop_.empty())
            renderer_->backdrop = Resources::loadSprite(backdrop_);
    }
    // A frame that changed nothing on a screen that keeps its pixels draws nothing and needs no
    // present.
    frameFresh_ = true;
    SDL_Texture* kept = keptFrame();
    if (kept)
        SDL_SetRenderTarget(sdlRenderer_, kept);
    const bool drew = renderer_->draw(*world_, frame_, forCapture);
    if (kept) {
        SDL_SetRenderTarget(sdlRenderer_, nullptr);
        if (drew)
            SDL_RenderCopy(sdlRenderer_, kept, nullptr, nullptr);
    }
    if (drew || !renderer_->reuseLastFrame) {
        needPresent_ = true;
        ++framesDrawn_;
    }
}

SDL_Texture* SdlBackend::keptFrame() {
    if (!keepsFrame_)
        return nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return nullptr;
    if (kept_ && w == keptWidth_ && h == keptHeight_)
        return kept_;
    if (kept_)
        SDL_DestroyTexture(kept_);
    kept_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    keptWidth_ = w;
    keptHeight_ = h;
    renderer_->invalidate(); // a new picture holds nothing yet
    if (!kept_) {
        // Whole frames then, as before.
        Log::warning(std::string("Cannot keep the frame between presents (") + SDL_GetError() +
                     "); every frame is drawn whole");
        keepsFrame_ = false;
        renderer_->reuseLastFrame = false;
        return nullptr;
    }
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(kept_, SDL_ScaleModeNearest);
    return kept_;
}

void SdlBackend::render(World& world, const ScreenFrame& frame, bool dirty) {
    world_ = &world;
    frame_ = frame;
    frameFresh_ = false;
    if (!dirty && !repaint_ && !renderer_->wantsRedraw()) {
        // Nothing to draw; what the screen stopped showing may have turned idle meanwhile (the
        // sleep of a still screen ends for it).
        renderer_->evictIdle(FrameClock::now());
        return;
    }
    if (repaint_)
        renderer_->invalidate();
    repaint_ = false;
    drawFrame();
}

std::shared_ptr<Texture> SdlBackend::capture(Rect pixels) {
    // The game's own picture: what the host shows over it (an ad, a video) is not the game's, as
    // on a phone, where those are the host's own screens. Drawn without them, read, then drawn
    // again with them for the window.
    if (world_ && world_->hostLayerShown()) {
        drawFrame(true);
        std::shared_ptr<Texture> picture = readKept([&] { return renderer_->readPixels(pixels); });
        drawFrame();
        return picture;
    }
    // After an idle frame the back buffer holds nothing dependable: draw the frame again.
    if (!frameFresh_ && world_)
        drawFrame();
    return readKept([&] { return renderer_->readPixels(pixels); });
}

std::shared_ptr<Texture> SdlBackend::captureWindow() {
    if (!frameFresh_ && world_)
        drawFrame();
    return readKept([&] { return renderer_->readOutputPixels(); });
}

std::shared_ptr<Texture> SdlBackend::readKept(const std::function<std::shared_ptr<Texture>()>& read) {
    // The kept frame is the finished picture; the back buffer may hold nothing since a present.
    if (!kept_ || !keepsFrame_)
        return read();
    SDL_SetRenderTarget(sdlRenderer_, kept_);
    std::shared_ptr<Texture> picture = read();
    SDL_SetRenderTarget(sdlRenderer_, nullptr);
    return picture;
}

void SdlBackend::waitForNextFrame(double idleSeconds) {
    bool presented = false;
    if (needPresent_) {
        SDL_RenderPresent(sdlRenderer_);
        needPresent_ = false;
        presented = true;
        if (++framesPresented_ == 1 && onFirstPresent_)
            onFirstPresent_();
    }
    frameFresh_ = false;
    if (presented && vsync_) {
        // Some drivers claim vsync and return from a present at once: after a run of frames far
        // shorter than a display's, the limiter takes over. Frames that take longer to draw than
        // half a display's frame (OpenGL drawn by the processor) never make such a run, so the
        // presents of a run of frames are counted as well: a display that waits shows at most its
        // rate of them a second over the run (two more where the driver queues frames ahead).
        const double now = nowSeconds();
        fastPresents_ = now - lastFrameStart_ < frameSeconds_ * 0.5 ? fastPresents_ + 1 : 0;
        if (now - lastPresent_ > frameSeconds_ * 2.5) {
            runStart_ = now; // after a pause: a new run
            presentsInRun_ = 0;
        }
        lastPresent_ = now;
        const bool tooMany = ++presentsInRun_ > (now - runStart_) / frameSeconds_ + 4;
        if (fastPresents_ >= 10 || tooMany) {
            vsync_ = false;
            Log::info("The display does not wait for vsync; frames are paced at its rate");
        }
    }
    // With vsync the present above has waited for the display; the limiter then only guards
    // against drivers that claim vsync without waiting. With nothing moving, the wait lasts
    // until the engine's next due time, never less than a display frame.
    const double interval = presented && vsync_ ? frameSeconds_ * 0.5 : frameSeconds_;
    if (gWakeEvent == 0)
        idleSeconds = std::min(idleSeconds, 1.0);
    if (idleSeconds > 0.0 && renderer_) {
        // Wake once when what the last frames left unused turns idle, a moment after, so that
        // the frame then finds it idle and drops it.
        const double evictIn = renderer_->nextEviction() - FrameClock::now() + 0.005;
        idleSeconds = std::min(idleSeconds, std::max(evictIn, 1e-3));
    }
    // Buffers SDL takes for a frame (its software renderer's for turned pictures, a screen's
    // size) come from the heap and are reused frame after frame (see main); once the screen
    // goes still, what they left free goes back to the system.
    if (framesPresented_ != trimmedAt_ && idleSeconds > 0.25) {
        trimmedAt_ = framesPresented_;
        engine::releaseFreeMemory();
    }
    double now = nowSeconds();
    // An event that wants a frame ends a longer wait, but never before the display's next frame:
    // a pointer moving faster than the display would otherwise set the frame rate.
    const double paced = lastFrameStart_ + interval;
    double target = std::max(paced, idleSeconds > 0.0 ? now + idleSeconds : 0.0);
    while (now < target && !quit_) {
        SDL_Event e;
        bool got = false;
        if (std::isinf(target)) {
            got = SDL_WaitEvent(&e) != 0;
        } else {
            const double ms = std::ceil((target - now) * 1000.0);
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp(ms, 1.0, 3600e3))) != 0;
        }
        now = nowSeconds();
        if (got && take(e)) {
            if (now >= paced)
                break;
            target = paced;
        }
    }
    lastFrameStart_ = nowSeconds();
}

} // namespace engine
