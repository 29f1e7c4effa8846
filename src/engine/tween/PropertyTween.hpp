// PropertyTween: the clock of a single tween (loops, back-and-forth, easing) over one value.
#pragma once

#include "engine/tween/Tween.hpp"

namespace engine {

// Turns the clock into eased progress within the current loop and hands it to apply(). Exactly
// on a loop boundary the finished loop's end is shown; the next loop begins with the next step.
class PropertyTween : public Tween {
public:
    float loopDuration() const override { return duration_; }

protected:
    explicit PropertyTween(float duration);

    // Writes the value at eased progress `t`: 0 is the start, 1 the end (OutBack passes 1).
    virtual void apply(float t) = 0;

    void gotoPosition(double to, bool quiet) final;

private:
    float duration_;
};

} // namespace engine
