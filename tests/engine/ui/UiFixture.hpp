// UiFixture: a headless engine with a full-screen canvas and helpers to build small UI trees.
#pragma once

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine::testing {

// The default screen is 750 x 1334 pixels, one pixel per design unit: world (0, 0) is the screen
// pixel (375, 667).
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        canvas = driver.world().createRoot("Canvas");
        canvas->setAnchors({0.f, 0.f}, {1.f, 1.f});
        canvas->setSizeDelta({0.f, 0.f});
    }

    // A node with an Image (a raycast target) at a local position with a size.
    Node* box(Node* parent, std::string name, Vec2 position, Vec2 size) {
        Node* n = parent->createChild(std::move(name));
        n->setSizeDelta(size);
        n->setLocalPosition({position.x, position.y, 0.f});
        n->addComponent<Image>();
        return n;
    }

    // A box with a Button that counts its clicks into `clicks`.
    Button* button(Node* parent, std::string name, Vec2 position, Vec2 size, int* clicks) {
        Node* n = box(parent, std::move(name), position, size);
        auto* b = n->addComponent<Button>();
        if (clicks)
            b->addListener([clicks] { ++*clicks; });
        return b;
    }

    static Vec2 screenOf(const Node* n, Vec2 local = {0.f, 0.f}) {
        return Camera::worldToScreen(n->transformPoint({local.x, local.y, 0.f}));
    }
    static Vec2 screenOfWorld(Vec2 world) { return Camera::worldToScreen({world.x, world.y, 0.f}); }

    TestDriver driver;
    Node* canvas = nullptr;
};

} // namespace engine::testing
