// TweenFixture: a headless engine stepped in eighths of a second, with a root node to animate.
#pragma once

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/tween/Tweens.hpp"

#include <gtest/gtest.h>

namespace engine::testing {

// An eighth of a second is exact in binary, so positions along a tween's clock are exact too.
class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    TweenFixture() : driver(750, 1334, kFrame) {
        Random::seed(1234);
        root = driver.world().createRoot("Root");
        node = root->createChild("Item");
    }

    // Steps whole frames covering `seconds`.
    void play(float seconds) { driver.stepSeconds(seconds); }
    void frame(int frames = 1) { driver.step(frames); }

    TestDriver driver;
    Node* root = nullptr;
    Node* node = nullptr;
};

} // namespace engine::testing
