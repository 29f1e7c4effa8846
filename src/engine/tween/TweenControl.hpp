// TweenControl: the settings and controls shared by the handles of tweens and of sequences.
#pragma once

#include "engine/core/Types.hpp"
#include "engine/tween/Tween.hpp"

#include <string>

namespace engine {

class Component;
class Node;

// A handle observes its tween: once the tween has ended or been killed the handle is inert,
// every call does nothing and the queries answer as for a finished tween. Setters return the
// handle so that calls chain: Tweens::scale(n, 1.1f, 0.7f).setLoops(-1, LoopType::Yoyo).setId("Pulse").
template <class Self> class TweenControl {
public:
    Self& setId(std::string id);
    // Makes the tween follow a node or component: it is dropped when that goes, and killTarget
    // and isTweening find it by it. The shortcuts in Tweens set their target themselves.
    Self& setTarget(const Node* node);
    Self& setTarget(const Component* component);
    Self& setDelay(float seconds);
    Self& setLoops(int loops, LoopType type = LoopType::Restart);

    Self& onStart(TweenCallback fn);
    Self& onUpdate(TweenCallback fn);
    Self& onStepComplete(TweenCallback fn);
    Self& onComplete(TweenCallback fn);
    Self& onKill(TweenCallback fn);

    Self& pause();
    Self& play();
    void kill(bool complete = false);

    bool isActive() const;  // alive: not completed, killed or dropped
    bool isPlaying() const; // alive and not paused
    float duration() const; // one loop, seconds; 0 when inert
    double elapsed() const; // time played, delay excluded; 0 when inert

    // The tween itself while it is alive, else null.
    Tween* get() const;

protected:
    TweenControl() = default;
    explicit TweenControl(Tween* tween) : tween_(tween) {}

    Self& self() { return static_cast<Self&>(*this); }

    Weak<Tween> tween_;
};

class TweenHandle;
class SequenceHandle;
extern template class TweenControl<TweenHandle>;
extern template class TweenControl<SequenceHandle>;

} // namespace engine
