// UiGeometry: what renderers and the event system need to know about each UI node: its world
// matrix, its effective alpha through CanvasGroups, its clip rectangle from RectMask2Ds.
#pragma once

#include "engine/core/Types.hpp"

#include <glm/mat4x4.hpp>

#include <functional>

namespace engine {

class Node;
class World;

// The accumulated UI state of a node, from its root down to the node itself.
struct UiNodeState {
    glm::mat4 world{1.f};       // local to world (design units, origin at the screen's centre)
    float alpha = 1.f;          // product of the alphas of enabled CanvasGroups, this node's included
    bool interactable = true;   // no enabled CanvasGroup on the way has interactable off
    bool blocksRaycasts = true; // no enabled CanvasGroup on the way has blocksRaycasts off
    bool clipped = false;       // a RectMask2D on the way (this node's included) clips it
    Rect clip;                  // world-space rectangle to clip to, when clipped
};

class UiGeometry {
public:
    // The state of one node, computed by walking up from it.
    static UiNodeState state(const Node& node);
    // The state of a child, from its parent's state.
    static UiNodeState childState(const UiNodeState& parent, const Node& child);
    static UiNodeState rootState(const Node& root);

    static glm::mat4 worldMatrix(const Node& node);
    static float effectiveAlpha(const Node& node);
    // False when no RectMask2D clips the node; otherwise the world-space clip rectangle.
    static bool clipRect(const Node& node, Rect& clip);

    // The world-space axis-aligned bounds of a node's rectangle.
    static Rect worldBounds(const Node& node, const glm::mat4& world);
    // Whether a world point falls inside a node's rectangle (through the inverse of its matrix).
    static bool contains(const Node& node, const glm::mat4& world, Vec3 worldPoint);
    static Rect intersect(Rect a, Rect b);

    // Visits every node active in the hierarchy in drawing order (parents before children,
    // earlier siblings first, roots in the world's order) with its accumulated state. Inactive
    // subtrees are skipped. The visitor must not change the tree.
    using Visitor = std::function<void(Node& node, const UiNodeState& state)>;
    // Every active root in drawing order; a capture of the game leaves the host's layers out.
    static void walk(World& world, const Visitor& visit, bool forCapture = false);
    static void walk(Node& root, const UiNodeState& rootState, const Visitor& visit);
};

} // namespace engine
