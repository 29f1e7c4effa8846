// LayoutGroup: the base of the layout groups, which place the active children of their node.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/ui/Alignment.hpp"

#include <vector>

namespace engine {

class Node;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Padding&) const = default;
};

// Groups lay out once per frame, after the updates and before drawing, through UiLayout; call
// layoutNow() to have the positions at once. Children that are inactive or being destroyed take
// no place. Children keep their own rectangle sizes (the grid sizes them to its cell), and a
// child's scale counts only when useChildScale is set.
class LayoutGroup : public Component {
public:
    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;
    bool useChildScale = false;

    // Places the children now.
    virtual void layoutNow() = 0;
    // The size the group needs for its children (padding included), for ContentSizeFitter.
    virtual Vec2 preferredSize() const = 0;

    // Scene fields: "paddingLeft", "paddingRight", "paddingTop", "paddingBottom",
    // "childAlignment" (a name such as "MiddleCenter"), "useChildScale".
    void fields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;

    // The children that take part, in order.
    std::vector<Node*> layoutChildren() const;
    // A child's extent as laid out (its rectangle's size, times its scale with useChildScale).
    Vec2 childExtent(const Node& child) const;
    // Moves a child so that its laid-out box has its upper left corner at `upperLeft`, in the
    // group node's local space; marks the screen dirty only when something moved.
    void placeChild(Node& child, Vec2 upperLeft) const;
};

} // namespace engine
