// EventSystem: hands the frame's pointer to the UI: presses and clicks to buttons, drags and the
// wheel to scroll views.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Types.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <memory>

namespace engine {

class Component;
class Node;
class World;

// A service: Engine::get().service<EventSystem>() creates it (buttons and scroll views do so when
// they wake), and it runs in Phase::Events, before the components' updates.
//
// The pointer is raycast against the active raycast targets: graphics with raycastTarget on whose
// node rectangle contains the point. The topmost wins: later siblings and deeper nodes are drawn
// over earlier ones. Targets under a CanvasGroup with blocksRaycasts off, and points clipped away
// by a RectMask2D, do not count.
class EventSystem : public Service {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // The topmost raycast target at a screen position (pixels, origin bottom left), or null.
    static Node* raycast(World& world, Vec2 screenPixels);
    Node* raycast(Vec2 screenPixels) const;
    // Whether the pointer is over a raycast target now.
    static bool isPointerOverUI();

    // The handler of the press in progress (null when none, or once a drag took the press over).
    Component* pressHandler() const;
    // The handler of the drag in progress (or of the possible drag of the press in progress).
    Component* dragHandler() const;
    bool dragging() const { return dragging_; }

    // The frame's work, run by the Phase::Events hook.
    void process();

private:
    struct Target {
        Weak<Component> component;
        PointerHandler* handler = nullptr;
        PointerHandler* get() const;
        Component* owner() const { return component.get(); }
    };
    enum class Want { Press, Drag, Scroll };
    static Target findHandler(Node* from, Want want);
    void scroll(Vec2 position, Vec2 notches);
    void pointerDown(Vec2 position);
    void pointerHeld(Vec2 position);
    // Without allowClick the press is cancelled (its release was lost).
    void pointerUp(Vec2 position, bool allowClick = true);
    PointerEvent makeEvent(Vec2 position, Node* current) const;

    Engine& engine_;
    int hook_ = 0;
    std::shared_ptr<EventSystem*> self_; // the hook holds a weak copy: it goes quiet with us

    bool pressed_ = false;
    bool dragging_ = false;
    bool overPress_ = false; // the pointer is over the press handler
    Vec2 pressPosition_{0.f};
    Vec2 lastPosition_{0.f};
    Weak<Node> pressNode_;
    Target press_;
    Target drag_;
};

} // namespace engine
