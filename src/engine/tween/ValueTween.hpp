// ValueTween: a tween of one value (float, Vec2, Vec3 or Color) through a getter and a setter.
#pragma once

#include "engine/core/Types.hpp"
#include "engine/tween/PropertyTween.hpp"

#include <functional>

namespace engine {

// The getter is called once, on the first update, for the start value; the setter on every
// update. Neither is owned state of the tween: the target behind them is observed (setTarget).
template <class T> class ValueTween final : public PropertyTween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    ValueTween(Getter getter, Setter setter, T end, float duration);

    // For angles (float or Vec3): the start is moved by whole turns so that the tween takes the
    // shortest way to the end (at most 180 degrees per axis) and lands exactly on it.
    void setShortestAngles(bool on) { shortest_ = on; }

    T startValue() const { return start_; }
    T endValue() const { return end_; }

protected:
    void startup() override;
    void apply(float t) override;

private:
    Getter getter_;
    Setter setter_;
    T given_; // the end as given; relative tweens add it to the start
    T start_{};
    T end_{};
    bool shortest_ = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vec2>;
extern template class ValueTween<Vec3>;
extern template class ValueTween<Color>;

} // namespace engine
