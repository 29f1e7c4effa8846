// Engine: owns the world, the clock, input and the services, and runs one frame at a time.
#pragma once

#include "engine/core/Input.hpp"
#include "engine/core/Scheduler.hpp"
#include "engine/core/ScreenFrame.hpp"
#include "engine/core/World.hpp"

#include <functional>
#include <limits>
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
    // Blocks until the next frame should start. `idleSeconds` is the engine's idleSeconds(): 0
    // while anything moves (the next frame comes at the display's rate: vsync or a limiter),
    // otherwise the longest the program may sleep (infinity: until an event); any event, or
    // Engine::wake() from another thread, ends the sleep early. Headless returns at once.
    virtual void waitForNextFrame(double idleSeconds) { (void)idleSeconds; }
    virtual bool quitRequested() const { return false; }
};

// Services are created on first use and live as long as the engine, so that subsystems built on
// top of the core (tweens, events, audio, host, HTTP) attach themselves without the core
// knowing them.
class Service {
public:
    virtual ~Service() = default;
    // True while the service has work for the next frame at the display's rate (a tween that
    // plays): the program then does not sleep.
    virtual bool wantsFrame() const { return false; }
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

    // One frame of `deltaSeconds`. `idleSeconds` is the part of it the program spent asleep
    // with nothing moving: timers and countdowns get the whole time, tweens only the rest (none
    // ran while it slept, and one made in this frame must start from its beginning).
    void step(float deltaSeconds, float idleSeconds = 0.f);
    // Runs frames on measured wall time until quit, sleeping while nothing moves.
    void run();
    void quit() { quit_ = true; }
    // Takes back a quit the main loop has not acted on, or one a page that lives on (the
    // browser's) stopped its frames for: the game goes on where it was.
    void cancelQuit() { quit_ = false; }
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
    // The part of deltaTime() the program was awake for (see step()): what tweens advance by.
    float awakeDeltaTime() const { return awakeDelta_; }
    double time() const { return time_; }
    long frameCount() const { return frames_; }
    double realtime() const;

    // Something on screen changed this frame (tween, routine, input, tree change): a backend
    // that skips idle frames redraws only then.
    void markDirty() { dirty_ = true; }

    // Idle frames. A frame that changed something on screen is followed by another at the
    // display's rate, and so is one with a tween playing, a routine waiting for the next frame,
    // the pointer held or input still queued. Otherwise the program sleeps until the next
    // delayed call or routine is due, the next frame a component asked for, or the next event.
    // Code that counts down in update() asks for the frame its count ends in, and asks again
    // in every update while the count runs (a request holds for the coming frame only);
    // requestFrameIn(0) asks for the next frame at the display's rate.
    void requestFrameIn(double seconds);
    // How long the program may sleep before its next frame, in seconds of game time: 0 when
    // the next frame is wanted at once, infinity when only an event can change anything.
    double idleSeconds() const;
    // Ends the main loop's sleep from any thread: a host message, a finished transfer or a
    // loaded scene waits to be taken in. Engine or not, it is safe to call at any time.
    static void wake();
    // How the backend ends its sleep from another thread (null: it has no sleep to end). The
    // call may come from any thread, also while the backend is being set up or taken down.
    static void setWaker(void (*waker)());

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
    float awakeDelta_ = 0.f;
    double time_ = 0.0;
    double frameDue_ = std::numeric_limits<double>::infinity(); // the earliest frame asked for, game time
    bool changed_ = true;                                       // the last frame drew a change
    long frames_ = 0;
    bool quit_ = false;
    bool dirty_ = true;
    double startReal_ = 0.0;
};

} // namespace engine
