// ValueTween: interpolation of floats, vectors and colours.
#include "engine/tween/ValueTween.hpp"

#include <cmath>
#include <type_traits>

namespace engine {

namespace {

template <class T> T lerpValue(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

Color lerpValue(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class T> T addValue(const T& a, const T& b) {
    return a + b;
}

Color addValue(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// The start moved by whole turns so that it lies within 180 degrees of the end.
float nearestTurn(float start, float end) {
    float delta = std::remainder(end - start, 360.f); // in [-180, 180]
    return end - delta;
}

} // namespace

template <class T>
ValueTween<T>::ValueTween(Getter getter, Setter setter, T end, float duration)
    : PropertyTween(duration), getter_(std::move(getter)), setter_(std::move(setter)), given_(end) {}

template <class T> void ValueTween<T>::startup() {
    start_ = getter_ ? getter_() : T{};
    end_ = relative_ ? addValue(start_, given_) : given_;
    if constexpr (std::is_same_v<T, float>) {
        if (shortest_)
            start_ = nearestTurn(start_, end_);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (shortest_)
            start_ = {nearestTurn(start_.x, end_.x), nearestTurn(start_.y, end_.y),
                      nearestTurn(start_.z, end_.z)};
    }
}

template <class T> void ValueTween<T>::apply(float t) {
    // The ends are set exactly, so a finished tween leaves precisely the value asked for.
    setter_(t == 1.f ? end_ : t == 0.f ? start_ : lerpValue(start_, end_, t));
}

template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Vec3>;
template class ValueTween<Color>;

} // namespace engine
