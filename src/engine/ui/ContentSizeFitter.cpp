// ContentSizeFitter: sizes a node to what its children need.
#include "engine/ui/ContentSizeFitter.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/UiLayout.hpp"

#include <cmath>

namespace engine {

namespace {

const char* fitName(FitMode m) {
    return m == FitMode::PreferredSize ? "PreferredSize" : "Unconstrained";
}

// The mode travels as text that starts out as the current name, so a visitor that leaves the text
// alone leaves the mode alone too.
void readFit(FieldVisitor& v, std::string_view name, FitMode& mode) {
    std::string text = fitName(mode);
    v.field(name, text);
    if (text == "PreferredSize")
        mode = FitMode::PreferredSize;
    else if (text == "Unconstrained")
        mode = FitMode::Unconstrained;
    else
        Log::warning("ContentSizeFitter: unknown " + std::string(name) + " '" + text + "', kept " +
                     fitName(mode));
}

} // namespace

void ContentSizeFitter::fields(FieldVisitor& v) {
    readFit(v, "horizontalFit", horizontalFit);
    readFit(v, "verticalFit", verticalFit);
}

void ContentSizeFitter::onEnable() {
    if (Engine::exists())
        Engine::get().service<UiLayout>().add(this);
}

// findService can return null, and then there is no list to leave.
void ContentSizeFitter::onDisable() {
    if (Engine::exists())
        if (auto* layout = Engine::get().findService<UiLayout>())
            layout->remove(this);
}

Vec2 ContentSizeFitter::neededSize() const {
    Node* n = node();
    if (!n)
        return Vec2(0.f);
    // The first enabled layout group on this same node decides the size, and the children are not
    // measured at all.
    for (auto& c : n->components())
        if (auto* group = dynamic_cast<const LayoutGroup*>(c.get()); group && group->enabled())
            return group->preferredSize();
    // Starting inverted lets the first corner set both bounds without a special case.
    Vec2 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (auto& child : n->children()) {
        if (!child->activeSelf() || child->destroyPending())
            continue;
        Rect r = child->rect();
        glm::mat4 m = child->localMatrix();
        // All four corners go through the child's matrix because rotation or negative scale can
        // make any of them the extreme one: a 100 by 50 child turned a quarter counts as 50 by
        // 100.
        const Vec2 corners[4] = {r.min(), {r.x, r.y + r.height}, {r.x + r.width, r.y}, r.max()};
        for (const Vec2& p : corners) {
            Vec2 q = Vec2(m * glm::vec4(p, 0.f, 1.f));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        any = true;
    }
    // Only the span counts, not where it lies: children reaching from x = 20 to x = 120 need a
    // width of 100.
    return any ? hi - lo : Vec2(0.f);
}

void ContentSizeFitter::fitNow() {
    Node* n = node();
    if (!n || (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained))
        return;
    Vec2 needed = neededSize();
    Vec2 size = n->size();
    // An axis left unconstrained keeps this current size.
    Vec2 target = size;
    if (horizontalFit == FitMode::PreferredSize)
        target.x = needed.x;
    if (verticalFit == FitMode::PreferredSize)
        target.y = needed.y;
    // The tolerance keeps rounding noise from resizing the node and marking the engine dirty on
    // every pass.
    if (std::fabs(target.x - size.x) > 1e-4f || std::fabs(target.y - size.y) > 1e-4f) {
        n->setSize(target);
        if (Engine::exists())
            Engine::get().markDirty();
    }
}

} // namespace engine
