// TweenControl: handle calls forwarded to a live tween, inert once it is gone.
#include "engine/tween/TweenControl.hpp"

#include "engine/tween/SequenceHandle.hpp"
#include "engine/tween/TweenHandle.hpp"

namespace engine {

// Forwards handle calls to the tween while it lives and turns them into no-ops afterwards. Every
// call goes through get, which gives null both when the weak reference is empty and when the tween
// still exists but is already marked dead. Setters then return the handle itself, typed as the
// derived class, so chaining works in either case.
template <class Self> Tween* TweenControl<Self>::get() const {
    Tween* t = tween_.get();
    return t && t->alive() ? t : nullptr;
}

template <class Self> Self& TweenControl<Self>::setId(std::string id) {
    if (Tween* t = get())
        t->setId(std::move(id));
    return self();
}

template <class Self> Self& TweenControl<Self>::setTarget(const Node* node) {
    if (Tween* t = get())
        t->setTarget(node);
    return self();
}

template <class Self> Self& TweenControl<Self>::setTarget(const Component* component) {
    if (Tween* t = get())
        t->setTarget(component);
    return self();
}

// A live tween can still ignore this: the delay is fixed once it has started.
template <class Self> Self& TweenControl<Self>::setDelay(float seconds) {
    if (Tween* t = get())
        t->setDelay(seconds);
    return self();
}

template <class Self> Self& TweenControl<Self>::setLoops(int loops, LoopType type) {
    if (Tween* t = get())
        t->setLoops(loops, type);
    return self();
}

template <class Self> Self& TweenControl<Self>::onStart(TweenCallback fn) {
    if (Tween* t = get())
        t->setOnStart(std::move(fn));
    return self();
}

template <class Self> Self& TweenControl<Self>::onUpdate(TweenCallback fn) {
    if (Tween* t = get())
        t->setOnUpdate(std::move(fn));
    return self();
}

template <class Self> Self& TweenControl<Self>::onStepComplete(TweenCallback fn) {
    if (Tween* t = get())
        t->setOnStepComplete(std::move(fn));
    return self();
}

template <class Self> Self& TweenControl<Self>::onComplete(TweenCallback fn) {
    if (Tween* t = get())
        t->setOnComplete(std::move(fn));
    return self();
}

template <class Self> Self& TweenControl<Self>::onKill(TweenCallback fn) {
    if (Tween* t = get())
        t->setOnKill(std::move(fn));
    return self();
}

// A tween inside a sequence stays alive for its handle, but it refuses this call with a warning;
// pause the sequence instead.
template <class Self> Self& TweenControl<Self>::pause() {
    if (Tween* t = get())
        t->pause();
    return self();
}

template <class Self> Self& TweenControl<Self>::play() {
    if (Tween* t = get())
        t->play();
    return self();
}

// Returns nothing, so it ends a chain. Called during the tween's own step, it is only noted, and
// the handle can stay active until the kill takes effect.
template <class Self> void TweenControl<Self>::kill(bool complete) {
    if (Tween* t = get())
        t->kill(complete);
}

template <class Self> bool TweenControl<Self>::isActive() const {
    return get() != nullptr;
}

template <class Self> bool TweenControl<Self>::isPlaying() const {
    Tween* t = get();
    return t && t->playing();
}

// One loop only, so a 2 s tween with 3 loops gives 2, while elapsed counts across all loops and
// can reach 6.
template <class Self> float TweenControl<Self>::duration() const {
    Tween* t = get();
    return t ? t->loopDuration() : 0.f;
}

template <class Self> double TweenControl<Self>::elapsed() const {
    Tween* t = get();
    return t ? t->elapsed() : 0.0;
}

// The member templates are defined only in this source file, so each handle type needs its
// instantiation here, after the definitions; another handle type without one would fail to link.
template class TweenControl<TweenHandle>;
template class TweenControl<SequenceHandle>;

} // namespace engine
