// UiLayout: the per-frame layout pass over the signed-in fitters and groups.
#include "engine/ui/UiLayout.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>

namespace engine {

UiLayout::UiLayout(Engine& engine) : engine_(engine), self_(std::make_shared<UiLayout*>(this)) {
    std::weak_ptr<UiLayout*> weak = self_;
    // The hook holds only a weak reference to self_, which dies with this object, so a hook that
    // fires afterwards finds nothing and does no work.
    hook_ = engine_.addHook(Phase::Tweens, [weak] {
        if (auto self = weak.lock())
            (*self)->layoutAll();
    });
}

UiLayout::~UiLayout() = default;

// Signing in twice has no effect, so a component is laid out once per pass however often it is
// added.
void UiLayout::add(Component* c) {
    for (auto& m : members_)
        if (m.get() == c)
            return;
    members_.push_back(Weak<Component>(c));
}

void UiLayout::remove(Component* c) {
    std::erase_if(members_, [c](const Weak<Component>& m) { return m.expired() || m.get() == c; });
}

void UiLayout::layoutAll() {
    std::erase_if(members_, [](const Weak<Component>& m) { return m.expired(); });
    struct Item {
        int depth;
        // Sort keys are gathered once per pass, so the comparison needn't climb the parent chain
        // each time. A root has depth 0, its child 1.
        Node* node;
        int order; // fitter before group on the same node
        Component* component;
    };
    std::vector<Item> items;
    items.reserve(members_.size());
    for (auto& m : members_) {
        Component* c = m.get();
        // Members that are inactive or about to be destroyed are skipped but stay signed in.
        if (!c || !c->isActiveAndEnabled() || c->node()->destroyPending())
            continue;
        int depth = 0;
        for (Node* n = c->node()->parent(); n; n = n->parent())
            ++depth;
        items.push_back({depth, c->node(), dynamic_cast<ContentSizeFitter*>(c) ? 0 : 1, c});
    }
    // Deepest first: a content sized to its children is sized before the group above places it.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.depth != b.depth)
            return a.depth > b.depth;
        // std::less gives unrelated pointers a consistent total order. Which node comes first at
        // equal depth is arbitrary; the point is to keep one node's components adjacent, so that
        // `order` can put its fitter before its group.
        if (a.node != b.node)
            return std::less<Node*>()(a.node, b.node);
        return a.order < b.order;
    });
    for (auto& item : items) {
        if (auto* fitter = dynamic_cast<ContentSizeFitter*>(item.component))
            fitter->fitNow();
        else if (auto* group = dynamic_cast<LayoutGroup*>(item.component))
            group->layoutNow();
    }
}

} // namespace engine
