// TestDriver: a headless engine driven frame by frame.
#include "engine/backend/headless/TestDriver.hpp"

#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/runtime/StandardServices.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Runs a whole engine on a headless backend, one explicit step at a time. Input calls only queue
// events, converted from screen to window coordinates with the frame's mapping at that moment;
// they take effect on a later step, so press, move and release need a step after them, which tap
// and drag supply. The engine owns the backend, and backend_ is a plain pointer to it, valid as
// long as engine_ lives.
TestDriver::TestDriver(int widthPixels, int heightPixels, float frameTime) : frameTime_(frameTime) {
    auto backend = std::make_unique<HeadlessBackend>();
    backend_ = backend.get();
    engine_ = std::make_unique<Engine>(std::move(backend));
    engine_->setWindowSize(widthPixels, heightPixels);
    installStandardServices(*engine_);
}

TestDriver::~TestDriver() = default;

void TestDriver::setWindowSize(int widthPixels, int heightPixels) {
    engine_->setWindowSize(widthPixels, heightPixels);
}

void TestDriver::press(Vec2 screen) {
    backend_->queue({Input::EventKind::PointerDown, engine_->frame().toWindow(screen)});
}
void TestDriver::move(Vec2 screen) {
    backend_->queue({Input::EventKind::PointerMove, engine_->frame().toWindow(screen)});
}
void TestDriver::release(Vec2 screen) {
    backend_->queue({Input::EventKind::PointerUp, engine_->frame().toWindow(screen)});
}
void TestDriver::scroll(Vec2 screen, Vec2 notches) {
    backend_->queue({Input::EventKind::Scroll, engine_->frame().toWindow(screen), notches});
}
void TestDriver::back() {
    backend_->queue({Input::EventKind::Back, {}});
}

// Returns the seconds advanced. Infinite idle time means nothing is due, so no frame runs and
// infinity comes back; when work is already due, one normal frame runs and the result is 0.
double TestDriver::sleepUntilDue() {
    const double idle = engine_->idleSeconds();
    if (std::isinf(idle))
        return idle;
    if (idle <= 0.0) {
        step();
        return 0.0;
    }
    // Rounded up, so that the frame reaches the due time however the seconds round.
    const float slept = std::nextafter(static_cast<float>(idle), std::numeric_limits<float>::infinity());
    engine_->step(slept, slept);
    return slept;
}

void TestDriver::step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine_->step(frameTime_);
}

void TestDriver::stepSeconds(float seconds) {
    // Rounds up to whole frames: 0.25 s at 0.1 s a frame gives 3. The small subtraction stops a
    // quotient such as 60.00001 from costing an extra frame. Zero seconds still runs one.
    int frames = static_cast<int>(std::ceil(seconds / frameTime_ - 1e-4f));
    step(std::max(frames, 1));
}

// Takes two frames, so the press and the release are seen in separate ones.
void TestDriver::tap(Vec2 screen) {
    press(screen);
    step();
    release(screen);
    step();
}

void TestDriver::drag(Vec2 from, Vec2 to, int frames) {
    press(from);
    step();
    frames = std::max(frames, 1);
    for (int i = 1; i <= frames; ++i) {
        // Going from 0 to 100 in 4 frames moves to 25, 50, 75 and 100. The cast matters: integer
        // division would stay at 0 until the last step.
        move(from + (to - from) * (static_cast<float>(i) / frames));
        step();
    }
    release(to);
    step();
}

Node* TestDriver::find(std::string_view path) const {
    return engine_->world().find(path);
}

Rect TestDriver::screenRect(const Node* node) const {
    Vec3 corners[4];
    node->worldCorners(corners);
    // Starts inverted so the first corner replaces both limits. Taking the extremes of all four
    // gives the upright box around a rotated node too.
    Vec2 lo(1e30f), hi(-1e30f);
    for (auto& c : corners) {
        Vec2 s = Camera::worldToScreen(c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 TestDriver::screenPosition(const Node* node) const {
    return Camera::worldToScreen(node->position());
}

// The middle of the node's box on screen, which can differ from screenPosition when the node's
// position isn't at its centre.
Vec2 TestDriver::screenCenter(const Node* node) const {
    return screenRect(node).center();
}

} // namespace engine
