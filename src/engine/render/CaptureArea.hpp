// CaptureArea: the pixels a capture of a rectangle of the frame reads, the same on every backend.
#pragma once

#include "engine/core/Types.hpp"

#include <cstdint>
#include <memory>

namespace engine {

struct Texture;

// A rectangle of frame pixels (origin at the frame's bottom left) made whole: its corner is the
// pixel it starts in, its size drops fractions (a capture of 99.6 pixels is 99 wide), at most
// 16384 a side. Empty for a rectangle under a pixel or one not finite.
struct CaptureArea {
    int x = 0, y = 0, width = 0, height = 0;

    static CaptureArea of(Rect pixels);
    bool empty() const { return width <= 0 || height <= 0; }
    // A 24-bit RGB texture of the area's size, every byte `fill` (parts outside the frame are black).
    std::shared_ptr<Texture> blank(std::uint8_t fill = 0) const;
};

} // namespace engine
