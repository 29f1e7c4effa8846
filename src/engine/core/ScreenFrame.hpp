// ScreenFrame: the game's portrait frame inside a window, a page or a phone's screen of any shape.
#pragma once

#include "engine/core/Types.hpp"

namespace engine {

// The game is laid out for a portrait phone. On a surface at least as tall as the design's
// shape (1334/750 of its width, or within a hundredth of it) the frame is the whole surface, as
// on a phone; on a squarer or landscape one the frame keeps the design's shape at the surface's full height,
// centred, and the sides are background (pillarbox). The engine's screen is the frame: Screen::width() and
// Screen::height() are its size, screen pixels are measured from its bottom left corner, and
// input outside it reaches nothing.
struct ScreenFrame {
    // The surface, pixels.
    int windowWidth = 750, windowHeight = 1334;
    // The frame inside it, pixels from the surface's bottom left corner.
    int x = 0, y = 0, width = 750, height = 1334;

    static ScreenFrame fit(int windowWidth, int windowHeight);

    bool pillarboxed() const { return width != windowWidth || height != windowHeight; }
    // Surface pixels (origin bottom left) to frame pixels and back.
    Vec2 toFrame(Vec2 window) const {
        return {window.x - static_cast<float>(x), window.y - static_cast<float>(y)};
    }
    Vec2 toWindow(Vec2 frame) const {
        return {frame.x + static_cast<float>(x), frame.y + static_cast<float>(y)};
    }
    // Whether frame pixels lie on the frame (its edges included: a pointer on the last pixel
    // column reports that column's centre).
    bool contains(Vec2 frame) const;
    // The nearest point of the frame.
    Vec2 clamp(Vec2 frame) const;
    bool operator==(const ScreenFrame&) const = default;
};

} // namespace engine
