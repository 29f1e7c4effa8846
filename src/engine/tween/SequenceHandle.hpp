// SequenceHandle: a handle on a sequence, with the calls that build its timeline.
#pragma once

#include "engine/tween/TweenControl.hpp"
#include "engine/tween/TweenHandle.hpp"

namespace engine {

class Sequence;

// The building calls take tweens that were made this frame and have not run yet; each tween
// leaves the running list and is played by the sequence from then on. A sequence that has
// started takes nothing more. See Sequence for how items are placed.
class SequenceHandle : public TweenControl<SequenceHandle> {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(Sequence* sequence);

    SequenceHandle& append(const TweenHandle& tween);
    SequenceHandle& join(const TweenHandle& tween);
    SequenceHandle& insert(float at, const TweenHandle& tween);
    SequenceHandle& appendInterval(float seconds);
    SequenceHandle& prependInterval(float seconds);
    SequenceHandle& appendCallback(TweenCallback fn);
    SequenceHandle& insertCallback(float at, TweenCallback fn);

private:
    Sequence* sequence() const;
    template <class Place> SequenceHandle& place(const TweenHandle& tween, Place put);
};

} // namespace engine
