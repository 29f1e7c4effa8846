// ShakeTween: a shake or a punch of a Vec3 value (a position, rotation or scale) about its start.
#pragma once

#include "engine/core/Types.hpp"
#include "engine/tween/PropertyTween.hpp"

#include <functional>
#include <vector>

namespace engine {

// Both kinds run through a path of offsets from the start value, built when the tween starts,
// and end exactly on the start value again. Vibrato counts direction changes per second.
//
// Shake: every turn heads off roughly opposite the previous one, deviating from the exact
// opposite by up to `randomness` degrees (0 makes a straight back-and-forth, 180 any direction).
// On each axis the offset never exceeds that axis's strength. With fadeOut the swings shrink
// towards the end; with snapping the values are rounded to whole numbers (which may carry an
// offset up to half a unit past the strength).
//
// Punch: a hit in the direction of `strength` that swings back and forth with falling amplitude;
// elasticity (0..1) is how far each swing goes past the start on the back side.
class ShakeTween final : public PropertyTween {
public:
    struct Shake {
        Vec3 strength{1.f};
        float vibrato = 10.f;
        float randomness = 90.f;
        bool snapping = false;
        bool fadeOut = true;
    };
    struct Punch {
        Vec3 strength{1.f};
        float vibrato = 10.f;
        float elasticity = 1.f;
    };
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(Vec3)>;

    ShakeTween(Getter getter, Setter setter, float duration, const Shake& shake);
    ShakeTween(Getter getter, Setter setter, float duration, const Punch& punch);

    Vec3 startValue() const { return start_; }
    // The turning points of the path (offsets from the start), first and last are zero.
    const std::vector<Vec3>& points() const { return points_; }

protected:
    void startup() override;
    void apply(float t) override;

private:
    void buildShake();
    void buildPunch();

    Getter getter_;
    Setter setter_;
    bool punch_;
    Vec3 strength_;
    float vibrato_;
    float randomness_ = 0.f;
    float elasticity_ = 0.f;
    bool snapping_ = false;
    bool fadeOut_ = false;

    Vec3 start_{0.f};
    std::vector<Vec3> points_; // offsets at the turns
    std::vector<float> times_; // progress at each turn, 0 to 1
    size_t segment_ = 0;       // the segment of the last update, where the next one usually is
};

} // namespace engine
