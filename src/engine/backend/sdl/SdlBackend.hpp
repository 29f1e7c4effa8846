// SdlBackend: the real program's backend: an SDL2 window, its events, drawing, capture and pacing.
#pragma once

#include "engine/backend/sdl/SdlInput.hpp"
#include "engine/backend/sdl/SdlRenderer.hpp"
#include "engine/core/Engine.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

struct SdlBackendOptions {
    int width = 450; // window size in window coordinates (points on high-density screens)
    int height = 800;
    std::string title = "Tile Puzzle";
    SdlTextCache::Fonts fonts; // default faces for texts that name no font
    // The picture at the sides of the game's frame in a window wider than a phone (a resource
    // name; empty: black).
    std::string backdrop;
    // Whether SDL's off-screen driver will do when no display can be reached (a screenshot run);
    // otherwise the window must be a real one unless SDL_VIDEODRIVER asks for off screen.
    bool offscreenWillDo = false;
};

// A resizable, high-density aware window. The engine's window is the drawable in real pixels, and
// follows the window when it is resized; the game's frame lies inside it (see ScreenFrame). A frame is drawn
// only when the engine says something changed (or the window needs repainting), and presented when the next
// frame is due, so that a capture at the end of the frame still reads the finished picture. Between frames
// the backend sleeps in the event wait: while anything moves, vsync paces frames where the driver has it
// and a 60 Hz limiter does otherwise; with nothing moving it sleeps until the engine's next due time, and
// a press, a key, a window change or Engine::wake() from another thread (an SDL user event) ends the
// sleep at once.
class SdlBackend : public Backend {
public:
    // Opens the window; null, with one log line, when there is no display to open it on.
    static std::unique_ptr<SdlBackend> open(const SdlBackendOptions& options);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void pollEvents(Input& input) override;
    void render(World& world, const ScreenFrame& frame, bool dirty) override;
    std::shared_ptr<Texture> capture(Rect pixels) override;
    // The whole window as last drawn, the game's frame and the bars beside it.
    std::shared_ptr<Texture> captureWindow();
    void waitForNextFrame(double idleSeconds) override;
    bool quitRequested() const override { return quit_; }
    // Takes the window off the screen at once, ahead of the program's end.
    void hide();

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    bool vsync() const { return vsync_; }
    const std::string& rendererName() const { return rendererName_; }
    SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* sdlWindow() const { return window_; }
    long framesDrawn() const { return framesDrawn_; }
    long framesPresented() const { return framesPresented_.load(); }
    const std::atomic<long>& presentedCounter() const { return framesPresented_; }
    // Called right after the first frame reaches the screen.
    void setFirstPresentCallback(std::function<void()> fn) { onFirstPresent_ = std::move(fn); }

    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // The display's frame (at most its refresh rate; kFrameSeconds where it does not say).
    double frameSeconds() const { return frameSeconds_; }

private:
    SdlBackend() = default;
    void updateMetrics();
    double displayFrameSeconds() const;
    // Takes one SDL event: into the pending input, or the backend's own state. True when it should
    // end a wait early (a press, a release, a key, a window change, quit).
    bool take(const SDL_Event& event);
    void drawFrame(bool forCapture = false);
    // The picture the frame is drawn into where the back buffer does not keep it (GL): made at
    // the output's size, again when that changes; null for the software renderer, or where
    // pictures cannot be drawn into.
    SDL_Texture* keptFrame();
    std::shared_ptr<Texture> readKept(const std::function<std::shared_ptr<Texture>()>& read);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool keepsFrame_ = false; // draws into kept_, copied to the back buffer for each present
    SDL_Texture* kept_ = nullptr;
    int keptWidth_ = 0, keptHeight_ = 0;
    SdlInput input_;
    SdlInput::Metrics metrics_;
    std::vector<Input::Event> pending_;
    World* world_ = nullptr;
    ScreenFrame frame_;
    std::string backdrop_;
    bool backdropLoaded_ = false;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    int reportedWidth_ = 0, reportedHeight_ = 0;
    bool vsync_ = false;
    std::string rendererName_;
    bool quit_ = false;
    bool repaint_ = true;      // the window's contents were lost (exposed, resized)
    bool needPresent_ = false; // a drawn frame waits to be presented
    bool frameFresh_ = false;  // the back buffer holds the current frame
    long framesDrawn_ = 0;
    std::atomic<long> framesPresented_{0}; // read by the benches' frame count (a signal handler)
    double lastFrameStart_ = 0.0;
    double frameSeconds_ = kFrameSeconds;
    long trimmedAt_ = 0; // frames presented when the heap was last trimmed
    int fastPresents_ = 0;
    double runStart_ = 0.0; // the first present of the latest run of frames
    double lastPresent_ = 0.0;
    long presentsInRun_ = 0;
    std::function<void()> onFirstPresent_;
};

} // namespace engine
