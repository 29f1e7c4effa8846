// Node: one object of the scene tree, with its children, components, transform and layout rectangle.
#pragma once

#include "engine/core/Types.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class World;

// A node's transform is its local position, rotation (Euler angles in degrees, applied Z then X
// then Y as a phone engine does) and scale, relative to its parent. Every node also has a layout
// rectangle: anchors inside the parent's rectangle, a pivot inside its own, and a size delta. The
// local position is kept as the pivot's offset from the anchor point, so a node anchored to an
// edge stays on that edge when the parent (or the screen) changes size. With the default anchors
// and pivot (all 0.5) the local position is simply the offset from the parent's centre.
class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The names from the root down to this node, joined by '/'.
    std::string path() const;

    // --- tree ---
    Node* parent() const { return parent_; }
    World* world() const;
    Node* root();
    size_t childCount() const { return children_.size(); }
    Node* child(size_t index) const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Appends (or inserts at `index`) a node and returns it.
    Node* addChild(std::unique_ptr<Node> child, int index = -1);
    Node* createChild(std::string name);
    // Moves this node under `parent` (nullptr: to the world's root list), as its last child.
    // With keepWorld the node stays where it is on screen; otherwise its local values are kept.
    void setParent(Node* parent, bool keepWorld = true);
    // Takes this node out of its parent and hands it over; the node leaves the world.
    std::unique_ptr<Node> detach();
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();
    bool isChildOf(const Node* ancestor) const;

    // Finds a descendant by a path of child names ("GameIcon/BtnHint/vd"); the first child with a
    // matching name is taken at each step. Inactive nodes are found too.
    Node* find(std::string_view path) const;
    // Depth-first search of the whole subtree (this node excluded) for a name.
    Node* findDeep(std::string_view name) const;

    // --- active flags ---
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // A root drawn over the game for the host (its ad and video screens): shown in the window,
    // but left out of a capture of the game's own picture.
    bool hostLayer() const { return hostLayer_; }
    void setHostLayer(bool hostLayer) { hostLayer_ = hostLayer; }

    // --- components ---
    template <class T, class... Args> T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* attach(std::unique_ptr<Component> component);
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (auto* t = getComponent<T>())
            return t;
        for (auto& child : children_) {
            if (!includeInactive && !child->activeSelf())
                continue;
            if (auto* t = child->getComponentInChildren<T>(includeInactive))
                return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectComponents<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByClass(std::string_view className) const;

    // --- transform ---
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 position);
    Vec3 localEulerAngles() const { return euler_; }
    void setLocalEulerAngles(Vec3 degrees) {
        euler_ = degrees;
        changed();
    }
    glm::quat localRotation() const;
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 scale) {
        scale_ = scale;
        changed();
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const; // world rotation, z only is meaningful in a flat tree
    Vec3 lossyScale() const;

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // --- layout rectangle ---
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const { return anchored_; }
    void setAnchorMin(Vec2 v) {
        anchorMin_ = v;
        changed();
    }
    void setAnchorMax(Vec2 v) {
        anchorMax_ = v;
        changed();
    }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin_ = min, anchorMax_ = max;
        changed();
    }
    void setPivot(Vec2 v) {
        pivot_ = v;
        changed();
    }
    void setSizeDelta(Vec2 v) {
        sizeDelta_ = v;
        changed();
    }
    void setAnchoredPosition(Vec2 v) {
        anchored_ = v;
        changed();
    }
    // The rectangle's size, and the rectangle itself in local space (relative to the pivot).
    Vec2 size() const;
    void setSize(Vec2 size); // keeps the anchors, adjusts the size delta
    Rect rect() const;
    // The four corners in world space: lower left, upper left, upper right, lower right.
    void worldCorners(Vec3 out[4]) const;

    // --- lifetime ---
    // Clones a subtree: nodes, their components and their fields. Inside the copy, references to
    // nodes and components of the original subtree point to their copies.
    static std::unique_ptr<Node> cloneTree(const Node& original);
    // Clones under a parent (or into the world's root list when parent is null) and returns the copy.
    static Node* instantiate(const Node& original, Node* parent);
    // Deferred destroy: the node leaves the tree at the end of the frame's update phase.
    void destroy();
    bool destroyPending() const { return destroyPending_; }
    // Immediate destroy: the node and its subtree are gone when the call returns.
    void destroyNow();

    const LifeToken& lifeToken() const { return life_; }

    // Bookkeeping used by World and cloning; not for game code.
    void setWorldInternal(World* world);
    void setActiveInternal(bool active);
    void copyTransformFrom(const Node& src);
    void pushComponentInternal(std::unique_ptr<Component> c);
    void pushChildInternal(std::unique_ptr<Node> child);

private:
    friend class World;
    template <class T> void collectComponents(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (auto& child : children_)
            if (includeInactive || child->activeSelf())
                child->collectComponents<T>(out, includeInactive);
    }
    Rect parentRect() const;
    Vec2 anchorReference() const;
    // Something drawn may have moved: the next frame is drawn (backends skip unchanged frames).
    void changed();

    std::string name_;
    Node* parent_ = nullptr;
    World* world_ = nullptr; // set on roots only; children ask their root
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyPending_ = false;
    bool hostLayer_ = false;

    Vec3 euler_{0.f};
    Vec3 scale_{1.f};
    Vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    Vec2 sizeDelta_{100.f};
    Vec2 anchored_{0.f};
    float z_ = 0.f;

    LifeToken life_ = makeLifeToken();
};

} // namespace engine
