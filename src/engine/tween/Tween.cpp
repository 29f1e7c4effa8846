// Tween: settings, the clock of a top-level tween, and killing.
#include "engine/tween/Tween.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Turns frame time into positions on a tween's clock and settles how a tween ends. A frame enters
// through advance, which uses up the delay and passes the rest to the subclass's gotoPosition. An
// ending goes through kill, which may run to the end first, or through dropSilently, which fires
// no callbacks. The creation time recorded here, 0 without an engine, is what the first step is
// measured from.
Tween::Tween() : createdAt_(Engine::exists() ? Engine::get().time() : 0.0) {}

Tween::~Tween() = default;

void Tween::setTarget(const Node* node) {
    if (!node) {
        observe(nullptr, nullptr, {});
        return;
    }
    observe(node, node, node->lifeToken());
}

void Tween::setTarget(const Component* component) {
    if (!component) {
        observe(nullptr, nullptr, {});
        return;
    }
    observe(component, component->node(), component->lifeToken());
}

void Tween::observe(const void* identity, const Node* node, std::weak_ptr<const void> life) {
    target_ = identity;
    targetNode_ = node;
    // An empty weak_ptr also reads as expired, so this flag keeps a tween without a target from
    // counting as one whose target is gone.
    observed_ = identity != nullptr;
    targetLife_ = std::move(life);
}

void Tween::setDelay(float seconds) {
    if (started_)
        return;
    delay_ = std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f;
    // Setting the delay again before the start begins the whole wait anew.
    delayLeft_ = delay_;
}

void Tween::setLoops(int loops, LoopType type) {
    // Any negative count is stored as -1 and 0 becomes 1, so -5 means endless.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
}

double Tween::fullDuration() const {
    int loops = effectiveLoops();
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(loopDuration()) * loops;
}

void Tween::pause() {
    if (parent_) {
        Log::warning("A tween inside a sequence pauses with its sequence");
        return;
    }
    paused_ = true;
}

void Tween::play() {
    if (parent_) {
        Log::warning("A tween inside a sequence plays with its sequence");
        return;
    }
    if (paused_ && firstStep_ && Engine::exists())
        createdAt_ = Engine::get().time(); // time spent paused before the first update is not played
    paused_ = false;
}

void Tween::kill(bool complete) {
    if (dead_)
        return;
    if (parent_) {
        Log::warning("A tween inside a sequence is killed with its sequence");
        return;
    }
    // In the middle of a step the kill is only noted. A request to complete sticks: kill(true)
    // followed by kill(false) still completes.
    if (busy_) {
        killRequested_ = true;
        completeRequested_ = completeRequested_ || complete;
        return;
    }
    if (complete && !completed_) {
        busy_ = true;
        runToEnd();
        busy_ = false;
        if (dead_)
            return; // dropped: its target went while it ran to the end
    }
    die(true);
}

void Tween::runToEnd() {
    double end = fullDuration();
    if (std::isinf(end)) {
        double loop = loopDuration();
        // Rounds up to the end of the current loop: with 2 s loops and position 5, ceil(2.5) gives
        // 3 loops and an end of 6. At position 0 the max still gives one full loop.
        end = loop * std::max(1.0, std::ceil(position_ / loop));
    }
    delayLeft_ = 0.0;
    // A tween that has not started is moved even if its end is not past its position, as with zero
    // length.
    if (!started_ || end > position_)
        gotoPosition(end, false);
    if (!dead_ && !completed_) {
        completed_ = true;
        fire(onComplete_);
    }
}

void Tween::die(bool notify) {
    if (dead_)
        return;
    // Set before onKill runs, so a kill from inside that callback returns at once.
    dead_ = true;
    if (notify)
        fire(onKill_);
}

void Tween::dropSilently() {
    Tween* root = this;
    while (root->parent_)
        root = root->parent_;
    // Only the outermost tween is marked; stopRequested walks up the parents, so nested tweens see
    // it too.
    root->dead_ = true;
}

void Tween::fire(TweenCallback& slot) {
    if (!slot)
        return;
    // Moved out while it runs, so that a callback that sets a new callback (or clears its own)
    // does not destroy the function that is running.
    TweenCallback fn = std::move(slot);
    slot = nullptr;
    fn();
    if (!slot)
        slot = std::move(fn);
}

void Tween::advance(float deltaSeconds, double now) {
    double step = deltaSeconds;
    if (firstStep_) {
        firstStep_ = false;
        // The first step counts from the creation time instead of the frame delta, so a tween made
        // late in a frame loses no time.
        step = std::max(0.0, now - createdAt_);
    }
    if (delayLeft_ > 0.0) {
        delayLeft_ -= step;
        if (delayLeft_ > 0.0)
            return;
        // The overshoot is played: with 0.5 s left and a step of 0.6 s, the clock moves by 0.1 s.
        step = -delayLeft_;
        delayLeft_ = 0.0;
    }
    gotoPosition(position_ + step, false);
}

} // namespace engine
