// HorizontalLayoutGroup: places the active children in a row, left to right.
#pragma once

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

// The row starts at the left padding; childAlignment places the row inside the padded rectangle
// when it is shorter, and each child vertically within it.
class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup, LayoutGroup> {
public:
    static constexpr const char* kClassName = "HorizontalLayoutGroup";

    float spacing = 0.f;

    void layoutNow() override;
    Vec2 preferredSize() const override;
    // Scene fields: LayoutGroup's and "spacing".
    void fields(FieldVisitor& v) override;
};

} // namespace engine
