// Ease: the easing curves.
#include "engine/tween/Ease.hpp"

#include <cmath>
#include <numbers>

namespace engine {

namespace easing {

float linear(float t) {
    return t;
}

// Starts fast and arrives with zero slope: t = 0.5 already gives 0.75.
float outQuad(float t) {
    return t * (2.f - t);
}

float outBack(float t) {
    // The usual overshoot constant: about 10% past the end at t = 0.7.
    constexpr float c1 = 1.70158f;
    // One more than c1, so the curve starts at zero: at t = 0, u is -1 and 1 - c3 + c1 = 0.
    constexpr float c3 = c1 + 1.f;
    float u = t - 1.f;
    return 1.f + c3 * u * u * u + c1 * u * u;
}

// Two mirrored cubic halves that meet at 0.5. For t = 0.75, u is 0.5 and the result 0.9375.
float inOutCubic(float t) {
    if (t < 0.5f)
        return 4.f * t * t * t;
    float u = -2.f * t + 2.f;
    return 1.f - u * u * u * 0.5f;
}

float inOutSine(float t) {
    return -(std::cos(std::numbers::pi_v<float> * t) - 1.f) * 0.5f;
}

} // namespace easing

float evaluate(Ease ease, float t) {
    if (t <= 0.f)
        return 0.f;
    if (t >= 1.f)
        return 1.f;
    switch (ease) {
    case Ease::Linear:
        return easing::linear(t);
    case Ease::OutQuad:
        return easing::outQuad(t);
    case Ease::OutBack:
        return easing::outBack(t);
    case Ease::InOutCubic:
        return easing::inOutCubic(t);
    case Ease::InOutSine:
        return easing::inOutSine(t);
    }
    // Reached only by a value outside the enumerators, which then runs linearly.
    return t;
}

} // namespace engine
