// TweenHandle: a handle on a single tween, returned by the shortcuts and by Tweens::to.
#pragma once

#include "engine/tween/TweenControl.hpp"

namespace engine {

class TweenHandle : public TweenControl<TweenHandle> {
public:
    TweenHandle() = default;
    explicit TweenHandle(Tween* tween) : TweenControl(tween) {}

    TweenHandle& setEase(Ease ease);
    // The end value given is added to the start value read on the first update.
    TweenHandle& setRelative(bool relative = true);
};

} // namespace engine
