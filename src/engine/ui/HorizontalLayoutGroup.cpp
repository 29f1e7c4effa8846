// HorizontalLayoutGroup: a row of children.
#include "engine/ui/HorizontalLayoutGroup.hpp"

#include "engine/core/Node.hpp"

#include <algorithm>

namespace engine {

void HorizontalLayoutGroup::fields(FieldVisitor& v) {
    LayoutGroup::fields(v);
    v.field("spacing", spacing);
}

Vec2 HorizontalLayoutGroup::preferredSize() const {
    auto children = layoutChildren();
    Vec2 content(0.f);
    for (Node* c : children) {
        Vec2 e = childExtent(*c);
        content.x += e.x;
        content.y = std::max(content.y, e.y);
    }
    // Gaps lie only between children. The empty check also stops size() - 1 from wrapping round.
    if (!children.empty())
        content.x += spacing * static_cast<float>(children.size() - 1);
    return {padding.left + content.x + padding.right, padding.top + content.y + padding.bottom};
}

void HorizontalLayoutGroup::layoutNow() {
    auto children = layoutChildren();
    if (children.empty())
        return;
    Rect r = node()->rect();
    Vec2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
    Vec2 f = alignmentFraction(childAlignment);
    // preferredSize includes the padding, which inner has already lost, so it is taken off again
    // before the two are compared.
    float total = preferredSize().x - padding.left - padding.right;
    // A row wider than the inner width makes the difference negative, so with f.x = 0.5 it sticks
    // out equally on both sides.
    float x = r.x + padding.left + (inner.x - total) * f.x;
    float top = r.y + r.height - padding.top;
    for (Node* c : children) {
        Vec2 e = childExtent(*c);
        // With 100 of inner height, a child of 40 and f.y = 0.5, the child's top drops by 30.
        placeChild(*c, {x, top - (inner.y - e.y) * (1.f - f.y)});
        x += e.x + spacing;
    }
}

} // namespace engine
