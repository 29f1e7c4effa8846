// LayoutGroup: padding, alignment and child placement shared by the layout groups.
#include "engine/ui/LayoutGroup.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/UiLayout.hpp"

#include <cmath>

namespace engine {

void LayoutGroup::fields(FieldVisitor& v) {
    v.field("paddingLeft", padding.left);
    v.field("paddingRight", padding.right);
    v.field("paddingTop", padding.top);
    v.field("paddingBottom", padding.bottom);
    std::string align(alignmentName(childAlignment));
    v.field("childAlignment", align);
    // The alignment is exchanged as text, and childAlignment is assigned only when that text
    // parses, so an unknown name leaves the old value in place.
    if (auto a = parseAlignment(align))
        childAlignment = *a;
    else
        Log::warning(std::string(className()) + ": unknown childAlignment '" + align + "', kept " +
                     std::string(alignmentName(childAlignment)));
    v.field("useChildScale", useChildScale);
}

void LayoutGroup::onEnable() {
    if (Engine::exists())
        Engine::get().service<UiLayout>().add(this);
}

void LayoutGroup::onDisable() {
    if (Engine::exists())
        if (auto* layout = Engine::get().findService<UiLayout>())
            layout->remove(this);
}

// The pointers are borrowed from the node and keep its child order; without a node the list is
// empty.
std::vector<Node*> LayoutGroup::layoutChildren() const {
    std::vector<Node*> out;
    if (!node())
        return out;
    out.reserve(node()->childCount());
    for (auto& child : node()->children())
        if (child->activeSelf() && !child->destroyPending())
            out.push_back(child.get());
    return out;
}

Vec2 LayoutGroup::childExtent(const Node& child) const {
    Vec2 size = child.size();
    // The absolute value keeps a mirrored child's extent positive: a width of 100 at scale -0.5
    // takes 50.
    if (useChildScale)
        size *= glm::abs(Vec2(child.localScale()));
    return size;
}

void LayoutGroup::placeChild(Node& child, Vec2 upperLeft) const {
    Rect r = child.rect();
    Vec2 scale = useChildScale ? glm::abs(Vec2(child.localScale())) : Vec2(1.f);
    // The rectangle is relative to the child's origin, so its left and top offsets are taken off
    // the corner. A rectangle at (-50, -20) sized 100 by 40, placed at (0, 0) unscaled, puts the
    // origin at (50, -20).
    Vec2 pivotAt = upperLeft - Vec2(r.x * scale.x, (r.y + r.height) * scale.y);
    Vec3 now = child.localPosition();
    // Differences up to 1e-4 count as no move, so rounding noise does not cause a redraw.
    if (std::fabs(now.x - pivotAt.x) > 1e-4f || std::fabs(now.y - pivotAt.y) > 1e-4f)
        child.setLocalPosition({pivotAt.x, pivotAt.y, now.z});
}

} // namespace engine
