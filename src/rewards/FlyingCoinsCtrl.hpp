// FlyingCoinsCtrl: one burst of coin images that spring out around a reward's place and fly to
// the coin counter; the container removes itself when the last coin arrives.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

#include <functional>

class FlyingCoinsCtrl : public engine::ComponentOf<FlyingCoinsCtrl> {
public:
    static constexpr const char* kClassName = "FlyingCoinsCtrl";

    using EventCallBack = std::function<void()>;

    // Seconds of the spring out and of the flight.
    static constexpr float kBurstSeconds = 0.2f;
    static constexpr float kFlightSeconds = 0.5f;

    // Starts the burst towards the world position `dst` and returns at once. `completedCall` runs
    // once, after the container is removed, when the last coin arrives; `completedOnceCall` runs
    // as each of the other coins arrives. Either may be empty. The container's first child is the
    // coin image copied for every coin.
    void flying(engine::Vec3 dst, EventCallBack completedCall, EventCallBack completedOnceCall);

    // Coins of the burst under way (0 before flying and once it has ended).
    int coinCount() const { return count_; }

private:
    int count_ = 0;
};
