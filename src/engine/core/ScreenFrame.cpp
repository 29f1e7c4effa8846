// ScreenFrame: fitting the design's portrait shape into a surface.
#include "engine/core/ScreenFrame.hpp"

#include "engine/core/Screen.hpp"

#include <algorithm>
#include <cstdint>

namespace engine {

ScreenFrame ScreenFrame::fit(int windowWidth, int windowHeight) {
    ScreenFrame f;
    f.windowWidth = f.width = std::max(windowWidth, 1);
    f.windowHeight = f.height = std::max(windowHeight, 1);
    const auto designW = static_cast<std::int64_t>(kDesignWidth),
               designH = static_cast<std::int64_t>(kDesignHeight);
    // Less tall than the design's shape: the widest design-shaped frame at full height, in whole
    // pixels. A surface within a hundredth of the shape counts as the shape (a 16:9 phone,
    // 1080x1920, is a pixel short of it): no bars a pixel wide.
    const std::int64_t fitted = std::max<std::int64_t>(1, f.windowHeight * designW / designH);
    if (fitted < f.windowWidth && (f.windowWidth - fitted) * 100 > f.windowWidth) {
        f.width = static_cast<int>(fitted);
        f.x = (f.windowWidth - f.width) / 2;
    }
    return f;
}

bool ScreenFrame::contains(Vec2 p) const {
    return p.x >= 0.f && p.y >= 0.f && p.x <= static_cast<float>(width) && p.y <= static_cast<float>(height);
}

Vec2 ScreenFrame::clamp(Vec2 p) const {
    return {std::clamp(p.x, 0.f, static_cast<float>(width)),
            std::clamp(p.y, 0.f, static_cast<float>(height))};
}

} // namespace engine
