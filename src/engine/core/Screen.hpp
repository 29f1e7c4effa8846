// Screen and Camera: the screen's size in pixels and the mapping between world and screen.
#pragma once

#include "engine/core/Types.hpp"

namespace engine {

// The design canvas is 750 units wide; its height follows the screen's aspect ratio. World
// space is canvas space with the origin at the screen's centre and y upwards.
constexpr float kDesignWidth = 750.f;
// The design's own shape is 750 x 1334: a surface less tall than that shows the game in a
// portrait frame (see ScreenFrame).
constexpr float kDesignHeight = 1334.f;

// The screen is the game's frame inside the window (see ScreenFrame); its size in pixels:
class Screen {
public:
    static int width();
    static int height();
    // Canvas size in design units: 750 x (750 * height / width).
    static Vec2 canvasSize();
    // Pixels per design unit.
    static float scaleFactor();
};

class Camera {
public:
    static Vec2 worldToScreen(Vec3 world);
    static Vec3 screenToWorld(Vec2 screen);
};

} // namespace engine
