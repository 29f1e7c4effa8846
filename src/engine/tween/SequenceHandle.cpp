// SequenceHandle: building a sequence's timeline from new tweens.
#include "engine/tween/SequenceHandle.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/TweenManager.hpp"

namespace engine {

// Builds a sequence's timeline by forwarding each call to the live sequence behind the handle.
// Tweens go through one shared path that first takes them over from the TweenManager and then
// passes ownership to the sequence, while intervals and callbacks go straight to it. When the
// sequence is gone, a call changes nothing and still returns the handle, so chains keep working.
SequenceHandle::SequenceHandle(Sequence* sequence) : TweenControl(sequence) {}

Sequence* SequenceHandle::sequence() const {
    // The downcast needs no check, because the constructor accepts only a Sequence.
    return static_cast<Sequence*>(get());
}

template <class Place> SequenceHandle& SequenceHandle::place(const TweenHandle& tween, Place put) {
    Sequence* s = sequence();
    Tween* t = tween.get();
    if (!s || !t)
        return *this;
    // Must come before adopt: the sequence refuses items once started, and by then the tween would
    // already have been taken from the manager and would be destroyed with its unique_ptr.
    if (s->started()) {
        Log::warning("A sequence that has started takes no more items");
        return *this;
    }
    if (auto owned = Engine::get().service<TweenManager>().adopt(*t))
        put(*s, std::move(owned));
    return *this;
}

SequenceHandle& SequenceHandle::append(const TweenHandle& tween) {
    return place(tween, [](Sequence& s, std::unique_ptr<Tween> t) { s.append(std::move(t)); });
}

SequenceHandle& SequenceHandle::join(const TweenHandle& tween) {
    return place(tween, [](Sequence& s, std::unique_ptr<Tween> t) { s.join(std::move(t)); });
}

SequenceHandle& SequenceHandle::insert(float at, const TweenHandle& tween) {
    return place(tween, [at](Sequence& s, std::unique_ptr<Tween> t) { s.insert(at, std::move(t)); });
}

SequenceHandle& SequenceHandle::appendInterval(float seconds) {
    // No started check is needed here, since the sequence itself refuses and logs.
    if (Sequence* s = sequence())
        s->appendInterval(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::prependInterval(float seconds) {
    if (Sequence* s = sequence())
        s->prependInterval(seconds);
    return *this;
}

SequenceHandle& SequenceHandle::appendCallback(TweenCallback fn) {
    if (Sequence* s = sequence())
        s->appendCallback(std::move(fn));
    return *this;
}

SequenceHandle& SequenceHandle::insertCallback(float at, TweenCallback fn) {
    if (Sequence* s = sequence())
        s->insertCallback(at, std::move(fn));
    return *this;
}

} // namespace engine
