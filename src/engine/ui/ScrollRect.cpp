// ScrollRect: dragging, coasting and the elastic ends of a scroll view.
#include "engine/ui/ScrollRect.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The release speed is the content's movement over this last stretch of the drag.
constexpr double kVelocityWindow = 0.1;
// Below these the motion is over: the content sits still exactly at its end.
constexpr float kRestSpeed = 1.f;
constexpr float kRestDistance = 0.05f;

// How far an over-pulled content shows when it is pulled `over` past its end: less and less the
// further it is pulled, never more than the viewport.
float rubberDelta(float over, float viewSize) {
    if (viewSize <= 0.f)
        return 0.f;
    return (1.f - 1.f / (std::fabs(over) * 0.55f / viewSize + 1.f)) * viewSize * (over < 0.f ? -1.f : 1.f);
}

const char* movementName(MovementType t) {
    switch (t) {
    case MovementType::Unrestricted:
        return "Unrestricted";
    case MovementType::Clamped:
        return "Clamped";
    case MovementType::Elastic:
        break;
    }
    return "Elastic";
}

} // namespace

// --- node references ---

Node* ScrollRect::NodeRef::get() const {
    if (raw != tracked) {
        // Set through fields (scene loading, cloning) since we last looked.
        tracked = raw;
        alive = Weak<Node>(raw);
    }
    return alive.get();
}

void ScrollRect::NodeRef::set(Node* node) {
    raw = node;
    tracked = node;
    alive = Weak<Node>(node);
}

ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentOf<ScrollRect>(other), PointerHandler(other), movementType(other.movementType),
      elasticity(other.elasticity), inertia(other.inertia), decelerationRate(other.decelerationRate),
      dragThresholdPixels(other.dragThresholdPixels), scrollSensitivity(other.scrollSensitivity),
      horizontal_(other.horizontal_), vertical_(other.vertical_) {
    content_.raw = other.content_.get();
    viewport_.raw = other.viewport_.get();
}

Node* ScrollRect::content() const {
    return content_.get();
}

void ScrollRect::setContent(Node* content) {
    content_.set(content);
    lastContent_ = content;
    velocity_ = Vec2(0.f);
    dragging_ = false;
    samples_.clear();
}

Node* ScrollRect::viewport() const {
    return viewport_.get();
}

void ScrollRect::setViewport(Node* viewport) {
    viewport_.set(viewport);
}

Node* ScrollRect::viewportNode() const {
    Node* v = viewport_.get();
    return v ? v : node();
}

void ScrollRect::setHorizontal(bool on) {
    horizontal_ = on;
    if (!on)
        velocity_.x = 0.f;
}

void ScrollRect::setVertical(bool on) {
    vertical_ = on;
    if (!on)
        velocity_.y = 0.f;
}

// --- geometry ---

bool ScrollRect::bounds(Bounds& content, Bounds& view) const {
    Node* c = content_.get();
    Node* v = viewportNode();
    if (!c || !v)
        return false;
    glm::mat4 toParent = c->localMatrix();
    glm::mat4 viewToParent(1.f);
    if (v != c->parent()) {
        glm::mat4 parentWorld = c->parent() ? c->parent()->localToWorld() : glm::mat4(1.f);
        if (std::fabs(glm::determinant(parentWorld)) < 1e-12f)
            return false;
        viewToParent = glm::inverse(parentWorld) * v->localToWorld();
    }
    auto box = [](const Rect& r, const glm::mat4& m) {
        Bounds b{Vec2(INFINITY), Vec2(-INFINITY)};
        const Vec2 corners[4] = {r.min(), {r.x, r.y + r.height}, {r.x + r.width, r.y}, r.max()};
        for (const Vec2& p : corners) {
            Vec2 q = Vec2(m * glm::vec4(p, 0.f, 1.f));
            b.min = glm::min(b.min, q);
            b.max = glm::max(b.max, q);
        }
        return b;
    };
    content = box(c->rect(), toParent);
    view = box(v->rect(), viewToParent);
    return true;
}

bool ScrollRect::positionRange(Vec2& lo, Vec2& hi, Vec2& viewSize) const {
    Bounds c, v;
    if (!bounds(c, v))
        return false;
    Vec2 p = contentPosition();
    Node* content = content_.get();
    for (int a = 0; a < 2; ++a) {
        float contentSize = c.max[a] - c.min[a];
        float size = v.max[a] - v.min[a];
        viewSize[a] = size;
        if (contentSize >= size) {
            lo[a] = p[a] + (v.max[a] - c.max[a]);
            hi[a] = p[a] + (v.min[a] - c.min[a]);
        } else {
            // A content smaller than the viewport rests where its pivot puts it: a tray with its
            // pivot on the left stays on the left.
            float rest = p[a] + (v.min[a] + (size - contentSize) * content->pivot()[a] - c.min[a]);
            lo[a] = hi[a] = rest;
        }
    }
    return true;
}

Vec2 ScrollRect::pointerInContentSpace(Vec2 screen) const {
    Vec3 world = Camera::screenToWorld(screen);
    Node* c = content_.get();
    Node* parent = c ? c->parent() : nullptr;
    return Vec2(parent ? parent->inverseTransformPoint(world) : world);
}

Vec2 ScrollRect::contentPosition() const {
    Node* c = content_.get();
    return c ? Vec2(c->localPosition()) : Vec2(0.f);
}

void ScrollRect::setContentPosition(Vec2 p) {
    Node* c = content_.get();
    if (!c)
        return;
    Vec3 now = c->localPosition();
    if (now.x == p.x && now.y == p.y)
        return;
    c->setLocalPosition({p.x, p.y, now.z}); // marks the screen dirty
}

Vec2 ScrollRect::normalizedPosition() const {
    Vec2 lo(0.f), hi(0.f), view(0.f);
    if (!positionRange(lo, hi, view))
        return Vec2(0.f);
    Vec2 p = contentPosition(), n(0.f);
    for (int a = 0; a < 2; ++a)
        if (hi[a] > lo[a])
            n[a] = (hi[a] - p[a]) / (hi[a] - lo[a]);
    return n;
}

void ScrollRect::setNormalizedPosition(Vec2 position) {
    Vec2 lo(0.f), hi(0.f), view(0.f);
    if (!positionRange(lo, hi, view))
        return;
    Vec2 p;
    for (int a = 0; a < 2; ++a)
        p[a] = hi[a] - position[a] * (hi[a] - lo[a]);
    velocity_ = Vec2(0.f);
    setContentPosition(p);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    setNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    setNormalizedPosition({normalizedPosition().x, y});
}

// --- lifecycle ---

void ScrollRect::fields(FieldVisitor& v) {
    v.field("content", content_.raw);
    v.field("viewport", viewport_.raw);
    v.field("horizontal", horizontal_);
    v.field("vertical", vertical_);
    std::string movement = movementName(movementType);
    v.field("movementType", movement);
    if (movement == "Elastic")
        movementType = MovementType::Elastic;
    else if (movement == "Clamped")
        movementType = MovementType::Clamped;
    else if (movement == "Unrestricted")
        movementType = MovementType::Unrestricted;
    else
        Log::warning("ScrollRect: unknown movementType '" + movement + "', kept " +
                     movementName(movementType));
    v.field("elasticity", elasticity);
    v.field("inertia", inertia);
    v.field("decelerationRate", decelerationRate);
    v.field("dragThreshold", dragThresholdPixels);
    v.field("scrollSensitivity", scrollSensitivity);
}

void ScrollRect::awake() {
    if (Engine::exists())
        Engine::get().service<EventSystem>();
}

void ScrollRect::onDisable() {
    dragging_ = false;
    velocity_ = Vec2(0.f);
    samples_.clear();
}

// --- dragging ---

void ScrollRect::onInitializeDrag(const PointerEvent&) {
    // A finger put down on a coasting list stops it.
    velocity_ = Vec2(0.f);
}

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    if (!content_.get())
        return;
    dragging_ = true;
    velocity_ = Vec2(0.f);
    dragPointerStart_ = pointerInContentSpace(e.position);
    dragContentStart_ = contentPosition();
    samples_.clear();
    sample(Time::time());
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!dragging_ || !content_.get())
        return;
    Vec2 pointer = pointerInContentSpace(e.position);
    Vec2 now = contentPosition();
    // An axis that is off follows nothing; its start moves along so that switching it back on
    // later in the same drag does not make the content jump.
    for (int a = 0; a < 2; ++a) {
        if (!axisOn(a)) {
            dragPointerStart_[a] = pointer[a];
            dragContentStart_[a] = now[a];
        }
    }
    Vec2 target = dragContentStart_ + (pointer - dragPointerStart_);
    Vec2 lo(0.f), hi(0.f), view(0.f);
    if (movementType != MovementType::Unrestricted && positionRange(lo, hi, view)) {
        for (int a = 0; a < 2; ++a) {
            if (!axisOn(a))
                continue;
            float inside = std::clamp(target[a], lo[a], hi[a]);
            float over = target[a] - inside;
            target[a] = movementType == MovementType::Elastic ? inside + rubberDelta(over, view[a]) : inside;
        }
    }
    setContentPosition(target);
    sample(Time::time());
}

void ScrollRect::onEndDrag(const PointerEvent&) {
    if (!dragging_)
        return;
    dragging_ = false;
    sample(Time::time());
    velocity_ = inertia ? releaseVelocity(Time::time()) : Vec2(0.f);
    for (int a = 0; a < 2; ++a)
        if (!axisOn(a))
            velocity_[a] = 0.f;
    samples_.clear();
}

void ScrollRect::sample(double time) {
    Vec2 p = contentPosition();
    if (!samples_.empty() && samples_.back().time >= time)
        samples_.back().position = p;
    else
        samples_.push_back({time, p});
    while (samples_.size() > 2 && samples_[1].time <= time - kVelocityWindow)
        samples_.pop_front();
}

Vec2 ScrollRect::releaseVelocity(double now) const {
    if (samples_.size() < 2)
        return Vec2(0.f);
    const Sample& last = samples_.back();
    double from = now - kVelocityWindow;
    const Sample& first = samples_.front();
    if (first.time >= from) {
        // A drag shorter than the window: its whole length.
        double span = last.time - first.time;
        return span > 0.0 ? (last.position - first.position) / static_cast<float>(span) : Vec2(0.f);
    }
    // Where the content was exactly one window ago, between the two samples around that moment.
    for (size_t i = 0; i + 1 < samples_.size(); ++i) {
        const Sample& a = samples_[i];
        const Sample& b = samples_[i + 1];
        if (a.time <= from && b.time >= from) {
            float t = b.time > a.time ? static_cast<float>((from - a.time) / (b.time - a.time)) : 1.f;
            Vec2 then = a.position + (b.position - a.position) * t;
            return (last.position - then) / static_cast<float>(kVelocityWindow);
        }
    }
    return Vec2(0.f);
}

// --- the wheel ---

void ScrollRect::onScroll(const PointerEvent& e) {
    Node* c = content_.get();
    if (!c || dragging_)
        return;
    // Turning the wheel towards the player shows what lies below, and to the right what lies to
    // the right: the content moves the other way.
    Vec2 turn{-e.scroll.x, -e.scroll.y};
    if (horizontal_ && !vertical_) {
        if (std::fabs(e.scroll.y) > std::fabs(e.scroll.x))
            turn = {e.scroll.y, 0.f}; // towards the player: on to the right
        turn.y = 0.f;
    } else if (vertical_ && !horizontal_) {
        if (std::fabs(e.scroll.x) > std::fabs(e.scroll.y))
            turn = {0.f, e.scroll.x};
        turn.x = 0.f;
    }
    // From design units to the content's parent space, which may be scaled.
    const Vec3 from = Camera::screenToWorld(e.position);
    const Vec3 to = from + Vec3(turn * scrollSensitivity, 0.f);
    Node* parent = c->parent();
    const Vec2 step = parent ? Vec2(parent->inverseTransformPoint(to) - parent->inverseTransformPoint(from))
                             : Vec2(to - from);
    Vec2 target = contentPosition() + step;
    Vec2 lo(0.f), hi(0.f), view(0.f);
    if (movementType != MovementType::Unrestricted && positionRange(lo, hi, view))
        for (int a = 0; a < 2; ++a)
            if (axisOn(a))
                target[a] = std::clamp(target[a], std::min(lo[a], hi[a]), std::max(lo[a], hi[a]));
    for (int a = 0; a < 2; ++a)
        if (!axisOn(a))
            target[a] = contentPosition()[a];
    velocity_ = Vec2(0.f);
    setContentPosition(target);
}

// --- coasting ---

// Inside its ends the content coasts: its speed decays as decelerationRate^t, so the distance
// covered is v (r^t - 1) / ln r. Past an end (elastic) a critically damped spring pulls it back:
// x(t) = (x0 + (v0 + w x0) t) e^(-w t). Both are exact for any dt, and a frame that crosses an
// end is split at the crossing, so the path does not depend on the frame rate.
void ScrollRect::coast(float& p, float& v, float lo, float hi, float dt) const {
    const float r = std::clamp(decelerationRate, 0.f, 1.f);
    const float w = 2.f / std::max(elasticity, 1e-3f);
    for (int pass = 0; pass < 4 && dt > 0.f; ++pass) {
        bool outside = p < lo || p > hi;
        bool leaving = (p >= hi && v > 0.f) || (p <= lo && v < 0.f);
        bool bounded = movementType != MovementType::Unrestricted;
        if (bounded && (outside || leaving)) {
            float target = std::clamp(p, lo, hi);
            if (movementType == MovementType::Clamped) {
                p = target;
                v = 0.f;
                return;
            }
            float x = p - target;
            float a = v + w * x;
            float cross = a != 0.f ? -x / a : -1.f;
            if (x != 0.f && cross > 0.f && cross < dt) {
                // Sprung back inside with speed to spare: coast on from the end.
                v = (v - a * w * cross) * std::exp(-w * cross);
                p = target;
                dt -= cross;
                continue;
            }
            float e = std::exp(-w * dt);
            p = target + (x + a * dt) * e;
            v = (v - a * w * dt) * e;
            if (std::fabs(p - target) < kRestDistance && std::fabs(v) < kRestSpeed) {
                p = target;
                v = 0.f;
            }
            return;
        }
        if (!inertia || v == 0.f || r <= 0.f) {
            v = 0.f;
            return;
        }
        const float lnr = r < 1.f ? std::log(r) : 0.f;
        auto travel = [&](float t) { return lnr != 0.f ? v * (std::pow(r, t) - 1.f) / lnr : v * t; };
        if (bounded) {
            float d = (v > 0.f ? hi : lo) - p; // same sign as v: the end ahead
            float cross = -1.f;
            if (lnr == 0.f) {
                cross = d / v;
            } else {
                float arg = 1.f + d * lnr / v;
                if (arg > 0.f)
                    cross = std::log(arg) / lnr;
            }
            if (cross >= 0.f && cross < dt) {
                v *= lnr != 0.f ? std::pow(r, cross) : 1.f;
                p = v > 0.f ? hi : lo;
                dt -= cross;
                continue;
            }
        }
        p += travel(dt);
        v *= lnr != 0.f ? std::pow(r, dt) : 1.f;
        if (std::fabs(v) < kRestSpeed)
            v = 0.f;
        return;
    }
}

void ScrollRect::update() {
    Node* c = content_.get();
    if (c != lastContent_) {
        // A new content (the level list swaps its containers) starts at rest.
        lastContent_ = c;
        velocity_ = Vec2(0.f);
        dragging_ = false;
        samples_.clear();
    }
    float dt = Time::deltaTime();
    if (!c || dragging_ || dt <= 0.f)
        return;
    Vec2 lo(0.f), hi(0.f), view(0.f);
    if (!positionRange(lo, hi, view))
        return;
    Vec2 p = contentPosition();
    for (int a = 0; a < 2; ++a) {
        if (!axisOn(a)) {
            velocity_[a] = 0.f;
            continue;
        }
        coast(p[a], velocity_[a], lo[a], hi[a], dt);
    }
    setContentPosition(p);
}

} // namespace engine
