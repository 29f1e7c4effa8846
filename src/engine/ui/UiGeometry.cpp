// UiGeometry: world matrices, group alpha and mask clipping, accumulated down the tree.
#include "engine/ui/UiGeometry.hpp"

#include "engine/core/Node.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectMask2D.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Folds the node's own groups and masks into a state whose matrix is already the node's.
void applyOwn(UiNodeState& s, const Node& node) {
    for (auto& c : node.components()) {
        // A disabled component is passed over before its type is looked at, so a switched-off
        // group or mask leaves the inherited state as it was.
        if (!c->enabled())
            continue;
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) {
            // Alphas multiply down the tree: a group at 0.5 inside another at 0.5 gives 0.25. The
            // two flags combine by logical and, so once an ancestor turns one off, no descendant
            // can turn it back on.
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        } else if (dynamic_cast<const RectMask2D*>(c.get())) {
            // The bounds come from s.world, which is why callers must set the matrix before
            // calling here. A rotated mask clips to its axis-aligned bounds, not to its turned
            // outline.
            Rect r = UiGeometry::worldBounds(node, s.world);
            s.clip = s.clipped ? UiGeometry::intersect(s.clip, r) : r;
            s.clipped = true;
        }
    }
}

} // namespace

UiNodeState UiGeometry::rootState(const Node& root) {
    UiNodeState s;
    s.world = root.localMatrix();
    applyOwn(s, root);
    return s;
}

UiNodeState UiGeometry::childState(const UiNodeState& parent, const Node& child) {
    UiNodeState s = parent;
    // The copied state still holds the parent's matrix, so it is replaced before the child's own
    // masks are folded in.
    s.world = parent.world * child.localMatrix();
    applyOwn(s, child);
    return s;
}

UiNodeState UiGeometry::state(const Node& node) {
    std::vector<const Node*> chain;
    for (const Node* n = &node; n; n = n->parent())
        chain.push_back(n);
    // The chain runs from the node up to its root, so the root is last. The loop then starts one
    // below it and ends at index 0, the node itself; for a lone root it doesn't run.
    UiNodeState s = rootState(*chain.back());
    for (size_t i = chain.size() - 1; i-- > 0;)
        s = childState(s, *chain[i]);
    return s;
}

glm::mat4 UiGeometry::worldMatrix(const Node& node) {
    return node.localToWorld();
}

// Multiplication doesn't depend on order, so walking upward gives the same product as the alpha in
// state(), without building matrices or clip rectangles.
float UiGeometry::effectiveAlpha(const Node& node) {
    float alpha = 1.f;
    for (const Node* n = &node; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled())
                alpha *= g->alpha();
    return alpha;
}

// When nothing clips the node, `clip` keeps whatever the caller had in it.
bool UiGeometry::clipRect(const Node& node, Rect& clip) {
    UiNodeState s = state(node);
    if (s.clipped)
        clip = s.clip;
    return s.clipped;
}

Rect UiGeometry::worldBounds(const Node& node, const glm::mat4& world) {
    Rect r = node.rect();
    const Vec2 corners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}};
    // All four corners are transformed because rotation or a negative scale can make any of them
    // the extreme one. The infinities ensure that the first corner sets both limits.
    Vec2 lo{INFINITY}, hi{-INFINITY};
    for (const Vec2& c : corners) {
        Vec2 p = Vec2(world * glm::vec4(c, 0.f, 1.f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool UiGeometry::contains(const Node& node, const glm::mat4& world, Vec3 worldPoint) {
    // The node's plane seen straight on: solve the 2x2 part of the matrix, so a rectangle that is
    // scaled to nothing (a dialog about to pop up) simply takes no hits.
    float a = world[0][0], b = world[1][0], c = world[0][1], d = world[1][1];
    float det = a * d - b * c;
    // Written as a negated "greater than" so that a NaN determinant is refused too.
    if (!(std::fabs(det) > 1e-12f))
        return false;
    float px = worldPoint.x - world[3][0], py = worldPoint.y - world[3][1];
    Vec2 local{(d * px - b * py) / det, (a * py - c * px) / det};
    return node.rect().contains(local);
}

// Rectangles that don't meet give zero size, not a negative one: spans 0 to 10 and 20 to 30 give x
// 20, width 0. Further intersections of that result stay empty.
Rect UiGeometry::intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The given root is visited without a check of its own active flag; only the children are tested
// here, and the overload for a whole world tests its roots before calling.
void UiGeometry::walk(Node& root, const UiNodeState& rootState, const Visitor& visit) {
    visit(root, rootState);
    for (size_t i = 0; i < root.childCount(); ++i) {
        Node* child = root.child(i);
        if (!child->activeSelf())
            continue;
        walk(*child, childState(rootState, *child), visit);
    }
}

void UiGeometry::walk(World& world, const Visitor& visit, bool forCapture) {
    for (size_t i = 0; i < world.roots().size(); ++i) {
        Node* root = world.roots()[i].get();
        if (!root->activeSelf() || (forCapture && root->hostLayer()))
            continue;
        walk(*root, rootState(*root), visit);
    }
}

} // namespace engine
