// PropertyTween: loops, back-and-forth and easing of a single tween.
#include "engine/tween/PropertyTween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

PropertyTween::PropertyTween(float duration)
    : duration_(std::isfinite(duration) ? std::max(duration, 0.f) : 0.f) {}

void PropertyTween::gotoPosition(double to, bool quiet) {
    if (!started_) {
        started_ = true;
        startup();
        if (!quiet) {
            fire(onStart_);
            if (stopRequested())
                return;
        }
        if (targetGone()) { // onStart may have destroyed what the tween animates
            dropSilently();
            return;
        }
    }

    const int loops = effectiveLoops();
    const double full = loops < 0 ? std::numeric_limits<double>::infinity() : double(duration_) * loops;
    to = std::min(std::max(to, 0.0), full);
    const bool forward = to >= position_;
    position_ = to;

    long long done;  // loops completed at `to`
    long long index; // the loop whose values are shown
    float fraction;
    if (to >= full) {
        done = loops;
        index = loops - 1;
        fraction = 1.f;
    } else if (loops == 1) { // the common case, without the loop arithmetic
        done = 0;
        index = 0;
        fraction = static_cast<float>(to / duration_);
    } else {
        double q = to / duration_;
        done = static_cast<long long>(std::floor(q));
        index = to <= 0.0 ? 0 : static_cast<long long>(std::ceil(q)) - 1;
        fraction = static_cast<float>(
            std::clamp((to - index * static_cast<double>(duration_)) / duration_, 0.0, 1.0));
    }
    if (loopType_ == LoopType::Yoyo && (index & 1))
        fraction = 1.f - fraction;
    apply(evaluate(ease_, fraction));

    if (to < full)
        completed_ = false; // a sequence rewound it; it completes again on its next pass
    if (!forward || quiet) {
        loopsDone_ = done;
        if (quiet)
            return;
    }

    if (onUpdate_) {
        fire(onUpdate_);
        if (stopRequested())
            return;
    }
    // Counted one by one, so that a step cut short by a kill with completion leaves the loops
    // it did not report yet to the completion.
    while (loopsDone_ < done) {
        ++loopsDone_;
        fire(onStepComplete_);
        if (stopRequested())
            return;
    }
    if (to >= full && !completed_) {
        completed_ = true;
        fire(onComplete_);
    }
}

} // namespace engine
