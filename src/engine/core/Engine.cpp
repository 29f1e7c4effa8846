// Engine: the frame loop and the static accessors of time, input and screen.
#include "engine/core/Engine.hpp"

#include "engine/core/Heap.hpp"

#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <mutex>

namespace engine {

namespace {
Engine* gCurrent = nullptr;

// Set by wake() from any thread, cleared when a frame starts.
std::atomic<bool> gWoken{false};
std::mutex gWakerMutex;
void (*gWaker)() = nullptr; // guarded by gWakerMutex

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Engine::Engine(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
    assert(!gCurrent && "one engine at a time");
    gCurrent = this;
    startReal_ = steadySeconds();
}

Engine::~Engine() {
    // The world goes first: components may still talk to services while they are destroyed.
    world_.clear();
    scheduler_.clear();
    hooks_.clear();
    services_.clear();
    for (auto it = releases_.rbegin(); it != releases_.rend(); ++it)
        (*it)();
    gCurrent = nullptr;
}

Engine& Engine::get() {
    assert(gCurrent && "no engine");
    return *gCurrent;
}

bool Engine::exists() {
    return gCurrent != nullptr;
}

double Engine::realtime() const {
    return steadySeconds() - startReal_;
}

void Engine::setWindowSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        Log::warning("Ignoring a window size that is not positive");
        return;
    }
    frame_ = ScreenFrame::fit(widthPixels, heightPixels);
    markDirty();
}

int Engine::addHook(Phase phase, std::function<void()> hook) {
    hooks_.push_back({nextHook_, phase, std::move(hook)});
    return nextHook_++;
}

void Engine::removeHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id)
            h.fn = nullptr; // erased after the current walk
}

void Engine::runHooks(Phase phase) {
    // Hooks added during the walk run from the next frame on.
    size_t count = hooks_.size();
    for (size_t i = 0; i < count; ++i)
        if (hooks_[i].phase == phase && hooks_[i].fn) {
            auto fn = hooks_[i].fn; // a hook may remove itself
            fn();
        }
}

void Engine::requestFrameIn(double seconds) {
    frameDue_ = std::min(frameDue_, time_ + std::max(0.0, seconds));
}

double Engine::idleSeconds() const {
    if (dirty_ || changed_ || input_.held || input_.hasPending() || gWoken.load())
        return 0.0;
    for (const auto& [type, service] : services_)
        if (service->wantsFrame())
            return 0.0;
    const double due = std::min(frameDue_, scheduler_.nextDue());
    return std::max(0.0, due - time_);
}

void Engine::wake() {
    gWoken.store(true);
    std::lock_guard lock(gWakerMutex);
    if (gWaker)
        gWaker();
}

void Engine::setWaker(void (*waker)()) {
    std::lock_guard lock(gWakerMutex);
    gWaker = waker;
}

void Engine::step(float deltaSeconds, float idleSeconds) {
    delta_ = std::max(0.f, deltaSeconds);
    awakeDelta_ = delta_ - std::clamp(idleSeconds, 0.f, delta_);
    time_ += delta_;
    ++frames_;
    // Requests and wakes are for the frame after the one that made them: this one.
    frameDue_ = std::numeric_limits<double>::infinity();
    gWoken.store(false);

    // 1. input, then host messages and other completions
    backend_->pollEvents(input_);
    input_.beginFrame(frame_);
    if (input_.down || input_.up || input_.held || input_.back || input_.scroll != Vec2(0.f))
        markDirty();
    runHooks(Phase::AfterInput);
    // 2. pointer events to buttons and scroll views
    runHooks(Phase::Events);
    // 3. start, then update
    world_.startPending();
    world_.updateAll();
    // 4. delayed calls and routines
    scheduler_.runInvokes(time_);
    scheduler_.runRoutines(time_);
    // 5. tweens
    runHooks(Phase::Tweens);
    // 6. deferred destroys
    world_.flushDestroys();
    // 7. draw, then the end of the frame
    backend_->render(world_, frame_, dirty_);
    changed_ = dirty_;
    dirty_ = false;
    scheduler_.runEndOfFrame(time_);
    runHooks(Phase::AfterDraw);
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
    heapFrameEnded();
}

void Engine::run() {
    double last = steadySeconds();
    while (!quitting()) {
        const double idle = idleSeconds();
        backend_->waitForNextFrame(idle);
        const double now = steadySeconds();
        const double elapsed = now - last;
        last = now;
        if (idle > 0.0) {
            // Nothing moved since the last frame: timers and countdowns get all of the sleep.
            step(static_cast<float>(elapsed), static_cast<float>(elapsed));
        } else {
            // A long stall (a debugger, a dragged window) must not fast-forward what moves.
            step(static_cast<float>(std::min(elapsed, 0.1)));
        }
    }
}

// --- static accessors ---

float Time::deltaTime() {
    return Engine::get().deltaTime();
}
double Time::time() {
    return Engine::get().time();
}
long Time::frameCount() {
    return Engine::get().frameCount();
}
double Time::realtime() {
    return Engine::get().realtime();
}

bool Input::pointerDown() {
    return Engine::get().input().down;
}
bool Input::pointerHeld() {
    return Engine::get().input().held;
}
bool Input::pointerUp() {
    return Engine::get().input().up;
}
Vec2 Input::pointerPosition() {
    return Engine::get().input().position;
}
bool Input::backPressed() {
    return Engine::get().input().back;
}

void Input::beginFrame(const ScreenFrame& frame) {
    down = up = back = false;
    scroll = Vec2(0.f);
    if (held && !(frame == lastFrame_))
        position = frame.clamp(frame.toFrame(surfacePosition_));
    lastFrame_ = frame;
    // A press and its release may arrive in one frame: both flags are set, and the pointer then
    // reads as released. A second press in the same frame waits for the next one, so every press
    // is seen by the game.
    while (!pending_.empty()) {
        Event e = pending_.front();
        const Vec2 at = frame.toFrame(e.position);
        if (e.kind == EventKind::PointerDown && frame.contains(at) && (down || up))
            break;
        pending_.pop_front();
        switch (e.kind) {
        case EventKind::PointerDown:
            if (!frame.contains(at))
                break; // on the pillarbox: nothing there to press
            down = held = true;
            position = at;
            surfacePosition_ = e.position;
            break;
        case EventKind::PointerMove:
            if (held)
                position = frame.clamp(at);
            else if (frame.contains(at))
                position = at;
            surfacePosition_ = e.position;
            break;
        case EventKind::PointerUp:
            if (held || down) {
                up = true;
                held = false;
                position = frame.clamp(at);
            }
            break;
        case EventKind::Back:
            back = true;
            break;
        case EventKind::Scroll:
            if (!frame.contains(at))
                break;
            scroll += e.scroll;
            scrollPosition = at;
            break;
        }
    }
}

int Screen::width() {
    return Engine::get().screenWidth();
}
int Screen::height() {
    return Engine::get().screenHeight();
}
float Screen::scaleFactor() {
    return static_cast<float>(width()) / kDesignWidth;
}
Vec2 Screen::canvasSize() {
    return {kDesignWidth, kDesignWidth * static_cast<float>(height()) / width()};
}

Vec2 Camera::worldToScreen(Vec3 world) {
    float k = Screen::scaleFactor();
    return {world.x * k + Screen::width() * 0.5f, world.y * k + Screen::height() * 0.5f};
}

Vec3 Camera::screenToWorld(Vec2 screen) {
    float k = Screen::scaleFactor();
    return {(screen.x - Screen::width() * 0.5f) / k, (screen.y - Screen::height() * 0.5f) / k, 0.f};
}

} // namespace engine
