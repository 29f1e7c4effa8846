// VerticalLayoutGroup: places the active children in a column, top to bottom.
#pragma once

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

// The column starts under the top padding; childAlignment places the column inside the padded
// rectangle when it is shorter, and each child horizontally within it.
class VerticalLayoutGroup : public ComponentOf<VerticalLayoutGroup, LayoutGroup> {
public:
    static constexpr const char* kClassName = "VerticalLayoutGroup";

    float spacing = 0.f;

    void layoutNow() override;
    Vec2 preferredSize() const override;
    // Scene fields: LayoutGroup's and "spacing".
    void fields(FieldVisitor& v) override;
};

} // namespace engine
