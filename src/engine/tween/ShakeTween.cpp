// ShakeTween: the paths of shakes and punches.
#include "engine/tween/ShakeTween.hpp"

#include "engine/core/Random.hpp"

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// How many turns a path makes: vibrato per second over the duration, at least one.
int turnCount(float vibrato, float duration) {
    return std::max(1, static_cast<int>(std::lround(std::max(vibrato, 0.f) * duration)));
}

// Times of the turns: the first and the last leg start or end at rest and take half as long as
// the swings between turns.
void spreadTimes(std::vector<float>& times, int turns) {
    times.clear();
    times.push_back(0.f);
    for (int k = 0; k < turns; ++k)
        times.push_back((k + 0.5f) / turns);
    times.push_back(1.f);
}

} // namespace

ShakeTween::ShakeTween(Getter getter, Setter setter, float duration, const Shake& shake)
    : PropertyTween(duration), getter_(std::move(getter)), setter_(std::move(setter)), punch_(false),
      strength_(shake.strength), vibrato_(finiteOr(shake.vibrato, 0.f)),
      randomness_(std::clamp(finiteOr(shake.randomness, 0.f), 0.f, 180.f)), snapping_(shake.snapping),
      fadeOut_(shake.fadeOut) {
    ease_ = Ease::Linear;
}

ShakeTween::ShakeTween(Getter getter, Setter setter, float duration, const Punch& punch)
    : PropertyTween(duration), getter_(std::move(getter)), setter_(std::move(setter)), punch_(true),
      strength_(punch.strength), vibrato_(finiteOr(punch.vibrato, 0.f)),
      elasticity_(std::clamp(finiteOr(punch.elasticity, 0.f), 0.f, 1.f)) {
    ease_ = Ease::Linear;
}

void ShakeTween::startup() {
    start_ = getter_ ? getter_() : Vec3(0.f);
    if (punch_)
        buildPunch();
    else
        buildShake();
    segment_ = 0;
}

void ShakeTween::buildShake() {
    const int turns = turnCount(vibrato_, loopDuration());
    const Vec3 strength = glm::abs(strength_);
    // Directions turn in the plane of the first two axes that shake; a third one follows the
    // first. With a single shaking axis the first swing goes the full strength one way or the
    // other, rather than losing itself in an axis that does not move.
    int axes[3];
    int active = 0;
    for (int i = 0; i < 3; ++i)
        if (strength[i] > 0.f)
            axes[active++] = i;
    points_.assign(1, Vec3(0.f));
    float angle = active == 1 ? (Random::value() < 0.5f ? 0.f : 180.f) : Random::range(0.f, 360.f);
    for (int k = 0; k < turns; ++k) {
        if (k > 0)
            angle += 180.f + Random::range(-randomness_, randomness_);
        const float amplitude = fadeOut_ ? 1.f - static_cast<float>(k) / turns : 1.f;
        const float a = glm::radians(angle);
        const float c = std::cos(a), s = std::sin(a);
        Vec3 offset(0.f);
        if (active > 0)
            offset[axes[0]] = strength[axes[0]] * c;
        if (active > 1)
            offset[axes[1]] = strength[axes[1]] * s;
        if (active > 2)
            offset[axes[2]] = strength[axes[2]] * c;
        points_.push_back(offset * amplitude);
    }
    points_.push_back(Vec3(0.f));
    spreadTimes(times_, turns);
}

void ShakeTween::buildPunch() {
    const int turns = turnCount(vibrato_, loopDuration());
    points_.assign(1, Vec3(0.f));
    for (int k = 0; k < turns; ++k) {
        float amplitude = 1.f - static_cast<float>(k) / turns;
        float side = (k % 2 == 0) ? 1.f : -elasticity_;
        points_.push_back(strength_ * (amplitude * side));
    }
    points_.push_back(Vec3(0.f));
    spreadTimes(times_, turns);
}

void ShakeTween::apply(float t) {
    if (t >= 1.f || t <= 0.f) {
        setter_(start_); // at rest on the start value, exactly
        return;
    }
    const size_t last = times_.size() - 2; // index of the last segment
    segment_ = std::min(segment_, last);
    while (segment_ < last && t > times_[segment_ + 1])
        ++segment_;
    while (segment_ > 0 && t < times_[segment_])
        --segment_;
    float span = times_[segment_ + 1] - times_[segment_];
    float u = span > 0.f ? (t - times_[segment_]) / span : 1.f;
    Vec3 value = start_ + points_[segment_] + (points_[segment_ + 1] - points_[segment_]) * u;
    if (snapping_)
        value = glm::round(value);
    setter_(value);
}

} // namespace engine
