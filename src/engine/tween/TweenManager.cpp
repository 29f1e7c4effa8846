// TweenManager: the frame step, killing and pausing by id, target or all.
#include "engine/tween/TweenManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/tween/Tween.hpp"

#include <algorithm>

namespace engine {

TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    // Tweens advance by the time the program was awake: after an idle sleep none was playing,
    // and one made in the frame that ends the sleep starts from its beginning.
    hook_ = engine_.addHook(Phase::Tweens, [this] { step(engine_.awakeDeltaTime()); });
}

TweenManager::~TweenManager() {
    engine_.removeHook(hook_);
    // Tweens go without callbacks: the world they animate may already be gone.
    tweens_.clear();
}

Tween& TweenManager::add(std::unique_ptr<Tween> tween) {
    Tween& t = *tween;
    tweens_.push_back(std::move(tween));
    return t;
}

std::unique_ptr<Tween> TweenManager::adopt(Tween& tween) {
    if (tween.started() || !tween.alive() || tween.nested()) {
        Log::warning("A sequence takes only new tweens that have not run yet");
        return nullptr;
    }
    // A tween about to join a sequence is nearly always the one made last.
    for (size_t i = tweens_.size(); i-- > 0;) {
        if (tweens_[i].get() == &tween) {
            return std::move(tweens_[i]); // the empty slot goes at the end of the next step
        }
    }
    Log::warning("A sequence takes only new tweens that have not run yet");
    return nullptr;
}

void TweenManager::step(float deltaSeconds) {
    if (stepping_)
        return;
    stepping_ = true;
    const double now = engine_.time();
    bool ran = false;
    // Tweens made during the walk are appended and wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (!t || t->dead_ || t->paused_)
            continue;
        if (t->targetGone()) {
            t->dropSilently();
            continue;
        }
        ran = true;
        t->busy_ = true;
        t->advance(deltaSeconds, now);
        t->busy_ = false;
        if (t->dead_)
            continue;
        if (t->killRequested_) {
            t->killRequested_ = false;
            t->kill(t->completeRequested_);
        } else if (t->completed_) {
            t->die(true);
        }
    }
    stepping_ = false;
    compact();
    if (ran)
        engine_.markDirty();
}

void TweenManager::compact() {
    // Only here, at the end of a step, are tweens freed: at any other time a tween's own code may
    // be on the stack (a kill through a handle runs onKill, which may kill again).
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t || t->dead_; });
}

template <class Pred, class Action> int TweenManager::forEachLive(Pred pred, Action action) {
    int n = 0;
    // Actions run callbacks that may add tweens; those are not part of this call.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].get();
        if (t && !t->dead_ && pred(*t)) {
            action(*t);
            ++n;
        }
    }
    return n;
}

int TweenManager::kill(std::string_view id, bool complete) {
    return forEachLive([&](const Tween& t) { return t.id() == id; }, [&](Tween& t) { t.kill(complete); });
}

int TweenManager::killTarget(const void* target, bool complete) {
    if (!target)
        return 0;
    return forEachLive([&](const Tween& t) { return t.target() == target || t.targetNode() == target; },
                       [&](Tween& t) { t.kill(complete); });
}

int TweenManager::killAll(bool complete) {
    return forEachLive([](const Tween&) { return true; }, [&](Tween& t) { t.kill(complete); });
}

int TweenManager::pause(std::string_view id) {
    return forEachLive([&](const Tween& t) { return t.id() == id; }, [](Tween& t) { t.pause(); });
}

int TweenManager::play(std::string_view id) {
    return forEachLive([&](const Tween& t) { return t.id() == id; }, [](Tween& t) { t.play(); });
}

int TweenManager::pauseAll() {
    return forEachLive([](const Tween&) { return true; }, [](Tween& t) { t.pause(); });
}

int TweenManager::playAll() {
    return forEachLive([](const Tween&) { return true; }, [](Tween& t) { t.play(); });
}

bool TweenManager::wantsFrame() const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [](const std::unique_ptr<Tween>& t) { return t && !t->dead_ && !t->paused_; });
}

bool TweenManager::isTweening(const void* target) const {
    if (!target)
        return false;
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const std::unique_ptr<Tween>& t) {
        return t && !t->dead_ && !t->targetGone() && (t->target() == target || t->targetNode() == target);
    });
}

bool TweenManager::isTweening(std::string_view id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const std::unique_ptr<Tween>& t) {
        return t && !t->dead_ && !t->targetGone() && t->id() == id;
    });
}

int TweenManager::activeCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(),
                      [](const std::unique_ptr<Tween>& t) { return t && !t->dead_ && !t->targetGone(); }));
}

} // namespace engine
