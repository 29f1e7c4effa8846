// ScrollRect: a scroll view that moves its content inside a viewport by dragging, with inertia
// and an elastic (or clamped) stop at the ends.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <deque>

namespace engine {

class Node;

enum class MovementType {
    Unrestricted, // the content may leave the viewport
    Elastic,      // it may be pulled past an end, and springs back
    Clamped,      // it stops at the ends
};

// The content node is moved (its local position) in its parent's space, which is usually the
// viewport. Its rectangle against the viewport's rectangle sets the ends. A drag starts once the
// pointer has moved `dragThreshold` screen pixels from the press; on release the content keeps
// its speed and slows down by `decelerationRate` (the part of the speed left after one second).
// All motion is computed in closed form per frame, so it does not depend on the frame rate.
// Turning an axis off stops its motion at once, also in the middle of a drag: the tray switches
// horizontal scrolling off while a piece is lifted out of it. The wheel moves the content by
// `scrollSensitivity` design units a notch, up to its ends; a view that scrolls along one axis
// only takes either wheel for it (the vertical wheel moves the tray sideways).
class ScrollRect : public ComponentOf<ScrollRect>, public PointerHandler {
public:
    static constexpr const char* kClassName = "ScrollRect";

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    Node* content() const;
    void setContent(Node* content); // stops any motion
    // The rectangle the content scrolls in; null: the scroll view's own node.
    Node* viewport() const;
    void setViewport(Node* viewport);

    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on);
    bool vertical() const { return vertical_; }
    void setVertical(bool on);

    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds, roughly, of the spring back from past an end
    bool inertia = true;
    float decelerationRate = 0.135f; // speed left after one second of coasting, 0..1
    float dragThresholdPixels = 10.f;
    float scrollSensitivity = 90.f; // design units per wheel notch

    // Content units per second, in the content's parent space.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = Vec2(0.f); }
    bool isDragging() const { return dragging_; }

    // 0 at the left/bottom end, 1 at the right/top end (per axis); 0 when the content fits.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y);

    // Scene fields: "content", "viewport", "horizontal", "vertical", "movementType"
    // ("Unrestricted"/"Elastic"/"Clamped"), "elasticity", "inertia", "decelerationRate",
    // "dragThreshold", "scrollSensitivity".
    void fields(FieldVisitor& v) override;
    void awake() override;
    void onDisable() override;
    void update() override;

    bool handlesPress() const override { return false; }
    bool handlesDrag() const override { return true; }
    float dragThreshold() const override { return dragThresholdPixels; }
    void onInitializeDrag(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    bool handlesScroll() const override { return horizontal_ || vertical_; }
    void onScroll(const PointerEvent& e) override;

private:
    // A node reference set by scene files and clones as a raw pointer, observed so that a
    // destroyed content or viewport reads as none.
    struct NodeRef {
        Node* raw = nullptr;
        mutable Node* tracked = nullptr;
        mutable Weak<Node> alive;
        Node* get() const;
        void set(Node* node);
    };
    struct Bounds {
        Vec2 min{0.f}, max{0.f};
    };
    Node* viewportNode() const;
    // The content's and the viewport's rectangles in the content's parent space.
    bool bounds(Bounds& content, Bounds& view) const;
    // The content positions that keep it inside its ends, per axis: [lo, hi].
    bool positionRange(Vec2& lo, Vec2& hi, Vec2& viewSize) const;
    Vec2 pointerInContentSpace(Vec2 screen) const;
    Vec2 contentPosition() const;
    void setContentPosition(Vec2 p);
    void sample(double time);
    Vec2 releaseVelocity(double now) const;
    // Advances one axis of a coasting or springing content by dt.
    void coast(float& position, float& speed, float lo, float hi, float dt) const;
    bool axisOn(int axis) const { return axis == 0 ? horizontal_ : vertical_; }

    NodeRef content_;
    NodeRef viewport_;
    mutable Node* lastContent_ = nullptr;
    bool horizontal_ = true;
    bool vertical_ = true;

    Vec2 velocity_{0.f};
    bool dragging_ = false;
    Vec2 dragPointerStart_{0.f};
    Vec2 dragContentStart_{0.f};
    struct Sample {
        double time;
        Vec2 position;
    };
    std::deque<Sample> samples_; // content positions during the last moments of a drag
};

} // namespace engine
