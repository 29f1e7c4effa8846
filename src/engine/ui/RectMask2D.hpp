// RectMask2D: clips the drawing and the pointer hits of its subtree to its own rectangle.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {

// Scroll views put one on their viewport. Nested masks clip to the intersection. Renderers and
// the event system read the clip through UiGeometry; the component itself only marks the node.
class RectMask2D : public ComponentOf<RectMask2D> {
public:
    static constexpr const char* kClassName = "RectMask2D";

    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
