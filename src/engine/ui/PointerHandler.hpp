// PointerHandler: the interface through which the event system hands pointer presses, drags and
// wheel turns to components (buttons, scroll views, anything the game makes touchable).
#pragma once

#include "engine/core/Types.hpp"

namespace engine {

class Node;

// One pointer event. Positions are screen pixels with the origin at the bottom left.
struct PointerEvent {
    Vec2 position{0.f};          // where the pointer is now
    Vec2 pressPosition{0.f};     // where this press started
    Vec2 delta{0.f};             // movement since the previous event of this press
    Node* pressNode = nullptr;   // the raycast target that took the press
    Node* currentNode = nullptr; // the raycast target under the pointer now (may be null)
    bool dragging = false;       // the press has turned into a drag
    Vec2 scroll{0.f};            // wheel notches this frame: x to the right, y away from the player
};

// A component implements this interface next to deriving from ComponentOf. The event system
// finds, from the node the pointer hits, the nearest handler (that node or an ancestor) with
// handlesPress() for presses and clicks, the nearest with handlesDrag() for drags, so a drag
// that starts on a button inside a scroll view moves the scroll view, and the nearest with
// handlesScroll() for the wheel.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    virtual bool handlesPress() const { return true; }
    virtual bool handlesDrag() const { return false; }
    virtual bool handlesScroll() const { return false; }
    // Screen pixels the pointer must travel from the press before a drag begins.
    virtual float dragThreshold() const { return 10.f; }

    // Press handlers. While a press lasts, onPointerExit/onPointerEnter tell the press handler
    // when the pointer leaves it and comes back. onPointerUp always ends a press (also when a
    // drag took it over); onPointerClick follows when the release is over the same handler.
    virtual void onPointerDown(const PointerEvent& e) { (void)e; }
    virtual void onPointerUp(const PointerEvent& e) { (void)e; }
    virtual void onPointerClick(const PointerEvent& e) { (void)e; }
    virtual void onPointerEnter(const PointerEvent& e) { (void)e; }
    virtual void onPointerExit(const PointerEvent& e) { (void)e; }

    // Drag handlers: told of every press under them (to stop a running fling), then, once the
    // pointer has moved past the threshold, begin-drag, a drag on every later frame of the press,
    // and end-drag on release.
    virtual void onInitializeDrag(const PointerEvent& e) { (void)e; }
    virtual void onBeginDrag(const PointerEvent& e) { (void)e; }
    virtual void onDrag(const PointerEvent& e) { (void)e; }
    virtual void onEndDrag(const PointerEvent& e) { (void)e; }

    // The wheel (or a touchpad's two-finger scroll) turned over the nearest handler with
    // handlesScroll(), pressed or not.
    virtual void onScroll(const PointerEvent& e) { (void)e; }
};

} // namespace engine
