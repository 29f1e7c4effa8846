// VerticalLayoutGroup: a column of children.
#include "engine/ui/VerticalLayoutGroup.hpp"

#include "engine/core/Node.hpp"

#include <algorithm>

namespace engine {

void VerticalLayoutGroup::fields(FieldVisitor& v) {
    LayoutGroup::fields(v);
    v.field("spacing", spacing);
}

Vec2 VerticalLayoutGroup::preferredSize() const {
    auto children = layoutChildren();
    Vec2 content(0.f);
    for (Node* c : children) {
        Vec2 e = childExtent(*c);
        content.x = std::max(content.x, e.x);
        content.y += e.y;
    }
    // Gaps lie only between children: three of height 40 with spacing 10 need 140. The check also
    // keeps size() - 1 from wrapping around when there are none.
    if (!children.empty())
        content.y += spacing * static_cast<float>(children.size() - 1);
    return {padding.left + content.x + padding.right, padding.top + content.y + padding.bottom};
}

void VerticalLayoutGroup::layoutNow() {
    auto children = layoutChildren();
    if (children.empty())
        return;
    Rect r = node()->rect();
    Vec2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
    Vec2 f = alignmentFraction(childAlignment);
    // The padding is taken off again to leave the bare column height, gaps included.
    float total = preferredSize().y - padding.top - padding.bottom;
    // y points up and marks the next child's top edge. With height 200 from -100, no padding, a
    // column of 140 and f.y 0.5, it starts at 100 - 60 * 0.5 = 70 and ends at -70.
    float y = r.y + r.height - padding.top - (inner.y - total) * (1.f - f.y);
    float left = r.x + padding.left;
    for (Node* c : children) {
        Vec2 e = childExtent(*c);
        placeChild(*c, {left + (inner.x - e.x) * f.x, y});
        y -= e.y + spacing;
    }
}

} // namespace engine
