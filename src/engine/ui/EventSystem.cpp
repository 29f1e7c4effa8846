// EventSystem: raycasts the frame's pointer and sends presses, clicks and drags to handlers.
#include "engine/ui/EventSystem.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiGeometry.hpp"

#include <glm/geometric.hpp>

namespace engine {

EventSystem::EventSystem(Engine& engine) : engine_(engine), self_(std::make_shared<EventSystem*>(this)) {
    // The hook may outlive us (the engine drops its services and hooks in its own order), so it
    // only reaches us while we are there.
    std::weak_ptr<EventSystem*> weak = self_;
    hook_ = engine_.addHook(Phase::Events, [weak] {
        if (auto self = weak.lock())
            (*self)->process();
    });
}

EventSystem::~EventSystem() = default;

PointerHandler* EventSystem::Target::get() const {
    Component* c = component.get();
    return c && c->isActiveAndEnabled() ? handler : nullptr;
}

namespace {

// Depth-first in drawing order; a subtree whose groups block no raycasts is skipped whole, since
// nothing under it can take the pointer (the board's hundreds of tiles, for one).
void raycastWalk(Node& node, const UiNodeState& s, Vec3 point, Node*& hit) {
    if (!s.blocksRaycasts)
        return;
    bool target = false;
    for (auto& c : node.components()) {
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled() && g->raycastTarget()) {
            target = true;
            break;
        }
    }
    // Drawing order: whatever is visited later lies on top.
    if (target && (!s.clipped || s.clip.contains(Vec2(point))) && UiGeometry::contains(node, s.world, point))
        hit = &node;
    for (size_t i = 0; i < node.childCount(); ++i) {
        Node* child = node.child(i);
        if (child->activeSelf())
            raycastWalk(*child, UiGeometry::childState(s, *child), point, hit);
    }
}

} // namespace

Node* EventSystem::raycast(World& world, Vec2 screenPixels) {
    const Vec3 point = Camera::screenToWorld(screenPixels);
    Node* hit = nullptr;
    for (auto& root : world.roots())
        if (root->activeSelf())
            raycastWalk(*root, UiGeometry::rootState(*root), point, hit);
    return hit;
}

Node* EventSystem::raycast(Vec2 screenPixels) const {
    return raycast(engine_.world(), screenPixels);
}

bool EventSystem::isPointerOverUI() {
    if (!Engine::exists())
        return false;
    Engine& e = Engine::get();
    return raycast(e.world(), e.input().position) != nullptr;
}

Component* EventSystem::pressHandler() const {
    return press_.owner();
}

Component* EventSystem::dragHandler() const {
    return drag_.owner();
}

EventSystem::Target EventSystem::findHandler(Node* from, Want want) {
    for (Node* n = from; n; n = n->parent()) {
        for (auto& c : n->components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (!h || !c->isActiveAndEnabled())
                continue;
            const bool wanted = want == Want::Press  ? h->handlesPress()
                                : want == Want::Drag ? h->handlesDrag()
                                                     : h->handlesScroll();
            if (wanted)
                return {Weak<Component>(c.get()), h};
        }
    }
    return {};
}

PointerEvent EventSystem::makeEvent(Vec2 position, Node* current) const {
    PointerEvent e;
    e.position = position;
    e.pressPosition = pressPosition_;
    e.delta = position - lastPosition_;
    e.pressNode = pressNode_.get();
    e.currentNode = current;
    e.dragging = dragging_;
    return e;
}

void EventSystem::process() {
    const Input& in = engine_.input();
    if (in.scroll != Vec2(0.f))
        scroll(in.scrollPosition, in.scroll);
    if (in.down) {
        if (pressed_)
            pointerUp(lastPosition_, false); // a release we never saw: no click
        pointerDown(in.position);
    } else if (pressed_ && in.held) {
        pointerHeld(in.position);
    }
    if (pressed_ && in.up) {
        if (!in.down)
            pointerHeld(in.position); // the last stretch of movement before the release
        pointerUp(in.position);
    } else if (pressed_ && !in.held && !in.down) {
        pointerUp(lastPosition_, false);
    }
}

void EventSystem::scroll(Vec2 position, Vec2 notches) {
    Node* hit = raycast(position);
    Target target = findHandler(hit, Want::Scroll);
    PointerHandler* h = target.get();
    if (!h)
        return;
    PointerEvent e = makeEvent(position, hit);
    e.delta = Vec2(0.f);
    e.scroll = notches;
    h->onScroll(e);
}

void EventSystem::pointerDown(Vec2 position) {
    Node* hit = raycast(position);
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = lastPosition_ = position;
    pressNode_ = Weak<Node>(hit);
    press_ = findHandler(hit, Want::Press);
    drag_ = findHandler(hit, Want::Drag);
    overPress_ = press_.owner() != nullptr;
    PointerEvent e = makeEvent(position, hit);
    // Copies: a handler may end the press by destroying things.
    Target press = press_, drag = drag_;
    if (auto* h = press.get())
        h->onPointerDown(e);
    if (auto* h = drag.get())
        h->onInitializeDrag(e);
}

void EventSystem::pointerHeld(Vec2 position) {
    Node* hit = raycast(position);
    PointerEvent e = makeEvent(position, hit);
    lastPosition_ = position;

    if (!dragging_) {
        PointerHandler* dh = drag_.get();
        if (dh && glm::length(position - pressPosition_) > dh->dragThreshold()) {
            dragging_ = true;
            e.dragging = true;
            // The drag takes the press over: the press ends without a click.
            Target press = press_;
            if (press.owner() != drag_.owner()) {
                press_ = {};
                if (auto* h = press.get())
                    h->onPointerUp(e);
            }
            if (auto* h = drag_.get())
                h->onBeginDrag(e);
        }
    }

    if (Target press = press_; press.owner()) {
        bool over = findHandler(hit, Want::Press).owner() == press.owner();
        if (over != overPress_) {
            overPress_ = over;
            if (auto* h = press.get())
                over ? h->onPointerEnter(e) : h->onPointerExit(e);
        }
    }

    if (dragging_)
        if (auto* h = drag_.get())
            h->onDrag(e);
}

void EventSystem::pointerUp(Vec2 position, bool allowClick) {
    Node* hit = raycast(position);
    PointerEvent e = makeEvent(position, hit);
    Target press = press_, drag = drag_;
    bool wasDragging = dragging_;
    bool releasedOverPress =
        allowClick && press.owner() && findHandler(hit, Want::Press).owner() == press.owner();

    // The press is over before any handler runs, so a handler may start anything it likes.
    pressed_ = false;
    dragging_ = false;
    overPress_ = false;
    press_ = {};
    drag_ = {};
    pressNode_ = Weak<Node>();
    lastPosition_ = position;

    if (auto* h = press.get())
        h->onPointerUp(e);
    if (releasedOverPress)
        if (auto* h = press.get())
            h->onPointerClick(e);
    if (wasDragging)
        if (auto* h = drag.get())
            h->onEndDrag(e);
}

} // namespace engine
