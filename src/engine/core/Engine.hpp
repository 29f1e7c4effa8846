// Engine: owns the world, the clock, input and the services, and runs one frame at a time.
#pragma once

#include "engine/core/Input.hpp"
#include "engine/core/Scheduler.hpp"
#include "engine/core/ScreenFrame.hpp"
#include "engine/core/World.hpp"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

struct Texture;

// What a backend (SDL2 or headless) supplies: events, drawing, capture and frame pacing.
class Backend {
public:
    virtual ~Backend() = default;
    // Queues the input events that arrived since the last frame, in surface pixels.
    virtual void pollEvents(Input& input) = 0;
    // Draws the world into the frame and the background around it; `dirty` is false when nothing
    // on screen can have changed.
    virtual void render(World& world, const ScreenFrame& frame, bool dirty) = 0;
    // Copies a rectangle of the last drawn frame (screen pixels, origin at the frame's bottom
    // left) into an RGB texture; an empty pointer when it cannot.
    virtual std::shared_ptr<Texture> capture(Rect pixels) = 0;
    // Blocks until the next frame should start (vsync or a limiter); headless returns at once.
    virtual void waitForNextFrame() {}
    virtual bool quitRequested() const { return false; }
};

// Services are created on first use and live as long as the engine, so that subsystems built on
// top of the core (tweens, events, audio, host, HTTP) attach themselves without the core
// knowing them.
class Service {
public:
    virtual ~Service() = default;
};

enum class Phase {
    AfterInput, // host messages, HTTP completions
    Events,     // pointer events to buttons and scroll views
    Tweens,     // tweens advance
    AfterDraw,  // after the end-of-frame routines
};

class Engine {
public:
    explicit Engine(std::unique_ptr<Backend> backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static bool exists();

    void step(float deltaSeconds);
    // Runs frames until quit; `frameTime` null means measured wall time.
    void run();
    void quit() { quit_ = true; }
    bool quitting() const { return quit_ || backend_->quitRequested(); }

    World& world() { return world_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    Backend& backend() { return *backend_; }

    // The surface the backend draws on (a window's drawable, a page's canvas, a test's pretend
    // phone), in pixels; the screen is the game's frame inside it.
    void setWindowSize(int widthPixels, int heightPixels);
    const ScreenFrame& frame() const { return frame_; }
    int screenWidth() const { return frame_.width; }
    int screenHeight() const { return frame_.height; }

    float deltaTime() const { return delta_; }
    double time() const { return time_; }
    long frameCount() const { return frames_; }
    double realtime() const;

    // Something on screen changed this frame (tween, routine, input, tree change): a backend
    // that skips idle frames redraws only then.
    void markDirty() { dirty_ = true; }

    int addHook(Phase phase, std::function<void()> hook);
    void removeHook(int id);

    template <class T> T& service() {
        auto it = services_.find(typeid(T));
        if (it == services_.end())
            it = services_.emplace(typeid(T), std::make_unique<T>(*this)).first;
        return static_cast<T&>(*it->second);
    }
    template <class T> T* findService() {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T> void setService(std::unique_ptr<T> s) { services_[typeid(T)] = std::move(s); }

    // Hands the engine a process-wide part it runs over (the host, the audio output, the
    // preference store) by the call that lets it go. The engine lets its parts go after its world
    // and its services, the last one handed over first, and before the backend.
    void adopt(std::function<void()> release) { releases_.push_back(std::move(release)); }

private:
    void runHooks(Phase phase);

    std::unique_ptr<Backend> backend_;
    World world_;
    Scheduler scheduler_;
    Input input_;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> services_;
    std::vector<std::function<void()>> releases_;
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHook_ = 1;
    ScreenFrame frame_;
    float delta_ = 0.f;
    double time_ = 0.0;
    long frames_ = 0;
    bool quit_ = false;
    bool dirty_ = true;
    double startReal_ = 0.0;
};

} // namespace engine
