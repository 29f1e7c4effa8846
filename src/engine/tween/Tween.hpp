// Tween: one scheduled animation, a single property tween or a sequence, stepped by time.
#pragma once

#include "engine/core/Types.hpp"
#include "engine/tween/Ease.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Component;
class Node;
class Sequence;
class TweenManager;

using TweenCallback = std::function<void()>;

enum class LoopType : unsigned char {
    Restart, // every loop starts again from the start values
    Yoyo,    // every other loop runs backwards, so the values go back and forth
};

// A tween's clock is its position: the time played since its delay ran out, across all loops.
// It starts at the game time of the frame it was made in: made before the tweens advance in a
// frame, its first update is at position 0 in that same frame (start values are read and applied
// then, a zero-length tween completes then); made later in a frame (in a tween callback, after
// drawing), its first update comes with the next frame and already includes that frame's time.
//
// A tween observes its target (a node, a component or a material) without owning it. When the
// target is gone the tween is dropped silently: no more values, no callbacks. A tween inside a
// sequence is controlled through the sequence; killing or pausing it on its own is refused.
//
// Killing and completing are safe at any time, also from inside the tween's own callbacks: while
// the tween is in the middle of its step the request is noted, the rest of the step is skipped,
// and the kill takes effect as soon as the step returns.
class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- settings ---
    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }

    // The object whose life the tween follows and that killTarget/isTweening match.
    const void* target() const { return target_; }
    // The node of the target (the node itself, or the node a component sits on).
    const Node* targetNode() const { return targetNode_; }
    void setTarget(const Node* node);
    void setTarget(const Component* component);
    // Any other object that carries a life token or lives in a shared_ptr (a material).
    void observe(const void* identity, const Node* node, std::weak_ptr<const void> life);
    bool targetGone() const { return observed_ && targetLife_.expired(); }

    float delay() const { return delay_; }
    // Waiting time before the first update; ignored once the tween has started.
    void setDelay(float seconds);
    // Number of loops, -1 for endless (0 counts as 1). An endless tween inside a sequence plays
    // once, and an endless tween of length zero completes on its first update.
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    void setLoops(int loops, LoopType type = LoopType::Restart);
    Ease ease() const { return ease_; }
    void setEase(Ease ease) { ease_ = ease; }
    // Relative: the end value given is added to the start value read on the first update.
    bool relative() const { return relative_; }
    void setRelative(bool relative) { relative_ = relative; }

    void setOnStart(TweenCallback fn) { onStart_ = std::move(fn); }
    void setOnUpdate(TweenCallback fn) { onUpdate_ = std::move(fn); }
    void setOnStepComplete(TweenCallback fn) { onStepComplete_ = std::move(fn); }
    void setOnComplete(TweenCallback fn) { onComplete_ = std::move(fn); }
    void setOnKill(TweenCallback fn) { onKill_ = std::move(fn); }

    // --- state ---
    // Length of one loop in seconds.
    virtual float loopDuration() const = 0;
    // Length of all loops (infinity when endless), delay excluded.
    double fullDuration() const;
    double elapsed() const { return position_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool alive() const { return !dead_; }
    bool paused() const { return paused_; }
    bool playing() const { return !dead_ && !paused_; }
    bool nested() const { return parent_ != nullptr; }

    // --- control (top-level tweens only) ---
    void pause();
    void play();
    // With complete, the tween first jumps to its end (an endless one to the end of its current
    // loop) and its onComplete runs; onKill runs in both cases.
    void kill(bool complete = false);

    const LifeToken& lifeToken() const { return life_; }

protected:
    Tween();

    // Reads the start values; called once, on the first update.
    virtual void startup() = 0;
    // Moves the clock to `to` (clamped to the full length) and applies the values there. Quiet
    // moves (a sequence rewinding its children) fire no callbacks.
    virtual void gotoPosition(double to, bool quiet) = 0;
    // Marks the tween dead; onKill runs when notify is set.
    virtual void die(bool notify);

    // Runs a callback; it may replace or clear itself while it runs.
    static void fire(TweenCallback& slot);
    // The loop count in effect (see setLoops).
    int effectiveLoops() const { return loops_ < 0 && (parent_ || loopDuration() <= 0.f) ? 1 : loops_; }
    // True once the rest of a step must be skipped: killed, dropped, or a kill is pending.
    bool stopRequested() const {
        for (const Tween* t = this; t; t = t->parent_)
            if (t->dead_ || t->killRequested_)
                return true;
        return false;
    }
    // Drops the tween (and the sequence it sits in) without any callback.
    void dropSilently();

private:
    friend class Sequence;
    friend class TweenManager;

    // One frame of a top-level tween: the delay first, then the clock.
    void advance(float deltaSeconds, double now);
    // Jumps to the end (of the current loop when endless) and runs onComplete.
    void runToEnd();

    // The members read on every update come first, so that a step touches as few cache lines of
    // the tween as it can; thousands of tweens may run at once.
protected:
    double position_ = 0.0; // the clock
    long long loopsDone_ = 0;

private:
    double delayLeft_ = 0.0;
    Tween* parent_ = nullptr; // the sequence that owns this tween
    std::weak_ptr<const void> targetLife_;
    int loops_ = 1;

protected:
    Ease ease_ = Ease::OutQuad;
    LoopType loopType_ = LoopType::Restart;
    bool relative_ = false;
    bool started_ = false;
    bool completed_ = false;

private:
    bool observed_ = false;
    bool firstStep_ = true;
    bool dead_ = false;
    bool paused_ = false;
    bool busy_ = false;
    bool killRequested_ = false;
    bool completeRequested_ = false;

protected:
    TweenCallback onUpdate_;
    TweenCallback onStart_;
    TweenCallback onStepComplete_;
    TweenCallback onComplete_;
    TweenCallback onKill_;

private:
    std::string id_;
    const void* target_ = nullptr;
    const Node* targetNode_ = nullptr;
    float delay_ = 0.f;
    double createdAt_ = 0.0;
    LifeToken life_ = makeLifeToken();
};

} // namespace engine
