// ContentSizeFitter: makes its node's rectangle as large as its children need (scroll content).
#pragma once

#include "engine/core/Component.hpp"

namespace engine {

enum class FitMode {
    Unconstrained, // the size is left alone
    PreferredSize, // the size follows the content
};

// The needed size is the layout group's preferred size when the node has one; otherwise the span
// of its active children's rectangles. It runs before the node's own layout group, each frame,
// through UiLayout. Growing keeps the pivot where it is, so a tray content with its pivot on the
// left grows to the right.
class ContentSizeFitter : public ComponentOf<ContentSizeFitter> {
public:
    static constexpr const char* kClassName = "ContentSizeFitter";

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Resizes the node now.
    void fitNow();
    Vec2 neededSize() const;

    // Scene fields: "horizontalFit", "verticalFit" ("Unconstrained"/"PreferredSize").
    void fields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
