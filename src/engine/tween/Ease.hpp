// Ease: the easing curves of the tween library, as pure functions of normalised time.
#pragma once

namespace engine {

// Each curve maps time in [0, 1] to progress, with 0 at 0 and 1 at 1. OutBack overshoots past 1
// before settling; the others stay inside [0, 1].
enum class Ease : unsigned char {
    Linear,
    OutQuad, // the default of every single tween
    OutBack,
    InOutCubic,
    InOutSine,
};

namespace easing {

float linear(float t);
float outQuad(float t);
float outBack(float t);
float inOutCubic(float t);
float inOutSine(float t);

} // namespace easing

// The curve applied to `t`; the ends map exactly to 0 and 1 whatever the curve's rounding.
float evaluate(Ease ease, float t);

} // namespace engine
