// CaptureArea: whole pixels of a capture and the texture it fills.
#include "engine/render/CaptureArea.hpp"

#include "engine/core/Assets.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns a float rectangle into whole pixel bounds and makes a one-value texture of that size; a
// rectangle that `of` turns down comes back as an empty area, for which `blank` returns null.
CaptureArea CaptureArea::of(Rect pixels) {
    // The comparisons are negated so that a NaN size is turned down too.
    if (!(pixels.width >= 1.f) || !(pixels.height >= 1.f) || !std::isfinite(pixels.x) ||
        !std::isfinite(pixels.y))
        return {};
    CaptureArea a;
    // Floor, not a bare cast, so -0.5 becomes -1 rather than 0.
    a.x = static_cast<int>(std::floor(std::clamp(pixels.x, -1e9f, 1e9f)));
    a.y = static_cast<int>(std::floor(std::clamp(pixels.y, -1e9f, 1e9f)));
    a.width = static_cast<int>(std::min(pixels.width, 16384.f));
    a.height = static_cast<int>(std::min(pixels.height, 16384.f));
    return a;
}

std::shared_ptr<Texture> CaptureArea::blank(std::uint8_t fill) const {
    if (empty())
        return nullptr;
    auto out = std::make_shared<Texture>();
    out->width = width;
    out->height = height;
    out->format = Texture::Format::RGB24;
    out->pixels.assign(static_cast<size_t>(width) * height * 3, fill);
    out->version = 1;
    return out;
}

} // namespace engine
