// Tweens: the shortcuts, each a value tween or a shake on one property of its target.
#include "engine/tween/Tweens.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/ShakeTween.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/tween/ValueTween.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"

#include <memory>

namespace engine {

namespace {

// Builds each tween from a getter and a setter over one property of a node, component or material,
// then hands it to the TweenManager service, which owns it from then on. Callers get back a handle
// around a plain pointer. A missing target or setter ends in a warning and an empty handle
// instead. The lambdas hold raw pointers, so the target must be set on a tween before it is
// started: the manager's step checks it and drops the tween before a setter can touch a destroyed
// object. The control calls at the end forward to the same service.
TweenManager& manager() {
    return Engine::get().service<TweenManager>();
}

TweenHandle missing(const char* what) {
    Log::warning(std::string("Tweens::") + what + ": nothing to animate");
    return {};
}

TweenHandle start(std::unique_ptr<Tween> tween) {
    // The manager keeps tweens by unique_ptr, so the address in the handle stays the same when its
    // list grows.
    return TweenHandle(&manager().add(std::move(tween)));
}

// The target is set before start, because the manager checks it ahead of each advance. Nothing is
// read from the node here; the getter first runs in the tween's startup.
template <class T, class Get, class Set>
TweenHandle valueOn(const Node* node, Get get, Set set, T end, float seconds) {
    auto t = std::make_unique<ValueTween<T>>(std::move(get), std::move(set), end, seconds);
    t->setTarget(node);
    return start(std::move(t));
}

template <class T, class Get, class Set>
TweenHandle valueOn(const Component* component, Get get, Set set, T end, float seconds) {
    auto t = std::make_unique<ValueTween<T>>(std::move(get), std::move(set), end, seconds);
    t->setTarget(component);
    return start(std::move(t));
}

// No target is set, so whatever the two functions capture must outlive the tween or the caller
// must kill it first. A null getter is allowed and makes the tween start from T{}; a null setter
// is refused, since calling an empty std::function throws.
template <class T>
TweenHandle anyValue(std::function<T()> get, std::function<void(T)> set, T end, float seconds) {
    if (!set)
        return missing("to");
    return start(std::make_unique<ValueTween<T>>(std::move(get), std::move(set), end, seconds));
}

// The world angles of a node's parent, which its local angles are added to.
Vec3 parentAngles(const Node* node) {
    // A root node has no parent, so its world angles are its local ones and nothing is subtracted.
    return node->parent() ? node->parent()->eulerAngles() : Vec3(0.f);
}

// Picks the local property that a shake moves. The getter and the setter of one shake must be made
// for the same channel.
enum class Channel { Position, Rotation, Scale };

ShakeTween::Getter channelGetter(Node* node, Channel channel) {
    switch (channel) {
    case Channel::Position:
        return [node] { return node->localPosition(); };
    case Channel::Rotation:
        return [node] { return node->localEulerAngles(); };
    case Channel::Scale:
        break;
    }
    // Scale leaves the switch to reach this return, so every path yields a function.
    return [node] { return node->localScale(); };
}

ShakeTween::Setter channelSetter(Node* node, Channel channel) {
    switch (channel) {
    case Channel::Position:
        return [node](Vec3 v) { node->setLocalPosition(v); };
    case Channel::Rotation:
        return [node](Vec3 v) { node->setLocalEulerAngles(v); };
    case Channel::Scale:
        break;
    }
    return [node](Vec3 v) { node->setLocalScale(v); };
}

// Shape is either ShakeTween::Shake or ShakeTween::Punch; the rest of the setup is the same for
// both.
template <class Shape> TweenHandle shakeOn(Node* node, Channel channel, float duration, const Shape& shape) {
    auto t = std::make_unique<ShakeTween>(channelGetter(node, channel), channelSetter(node, channel),
                                          duration, shape);
    t->setTarget(node);
    return start(std::move(t));
}

} // namespace

// --- any value ---

TweenHandle Tweens::to(std::function<float()> get, std::function<void(float)> set, float end, float seconds) {
    return anyValue<float>(std::move(get), std::move(set), end, seconds);
}

TweenHandle Tweens::to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float seconds) {
    return anyValue<Vec2>(std::move(get), std::move(set), end, seconds);
}

TweenHandle Tweens::to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float seconds) {
    return anyValue<Vec3>(std::move(get), std::move(set), end, seconds);
}

TweenHandle Tweens::to(std::function<Color()> get, std::function<void(Color)> set, Color end, float seconds) {
    return anyValue<Color>(std::move(get), std::move(set), end, seconds);
}

// --- moves ---

TweenHandle Tweens::localMove(Node* node, Vec3 to, float seconds) {
    if (!node)
        return missing("localMove");
    return valueOn<Vec3>(
        node, [node] { return node->localPosition(); }, [node](Vec3 v) { node->setLocalPosition(v); }, to,
        seconds);
}

TweenHandle Tweens::localMoveX(Node* node, float x, float seconds) {
    if (!node)
        return missing("localMoveX");
    return valueOn<float>(
        node, [node] { return node->localPosition().x; },
        [node](float v) {
            // The whole position is read again at each update and one axis replaced: with the node
            // at (3, 4, 0) and v = 5 it becomes (5, 4, 0). A localMoveY running alongside
            // therefore keeps its own progress.
            Vec3 p = node->localPosition();
            p.x = v;
            node->setLocalPosition(p);
        },
        x, seconds);
}

TweenHandle Tweens::localMoveY(Node* node, float y, float seconds) {
    if (!node)
        return missing("localMoveY");
    return valueOn<float>(
        node, [node] { return node->localPosition().y; },
        [node](float v) {
            Vec3 p = node->localPosition();
            p.y = v;
            node->setLocalPosition(p);
        },
        y, seconds);
}

TweenHandle Tweens::move(Node* node, Vec3 worldTo, float seconds) {
    if (!node)
        return missing("move");
    // The start is read once in world space and each update writes a world position, so the path
    // does not follow a parent that moves meanwhile.
    return valueOn<Vec3>(
        node, [node] { return node->position(); }, [node](Vec3 v) { node->setPosition(v); }, worldTo,
        seconds);
}

TweenHandle Tweens::moveX(Node* node, float worldX, float seconds) {
    if (!node)
        return missing("moveX");
    return valueOn<float>(
        node, [node] { return node->position().x; },
        [node](float v) {
            // Under a turned parent a change of world x can alter several local axes, so this does
            // not combine with localMoveY as cleanly as with moveY.
            Vec3 p = node->position();
            p.x = v;
            node->setPosition(p);
        },
        worldX, seconds);
}

TweenHandle Tweens::moveY(Node* node, float worldY, float seconds) {
    if (!node)
        return missing("moveY");
    return valueOn<float>(
        node, [node] { return node->position().y; },
        [node](float v) {
            Vec3 p = node->position();
            p.y = v;
            node->setPosition(p);
        },
        worldY, seconds);
}

// --- scale ---

TweenHandle Tweens::scale(Node* node, Vec3 to, float seconds) {
    if (!node)
        return missing("scale");
    return valueOn<Vec3>(
        node, [node] { return node->localScale(); }, [node](Vec3 v) { node->setLocalScale(v); }, to, seconds);
}

TweenHandle Tweens::scale(Node* node, float uniform, float seconds) {
    // The null check and its warning are left to the Vec3 overload.
    return scale(node, Vec3(uniform), seconds);
}

// --- rotations ---

TweenHandle Tweens::localRotate(Node* node, Vec3 angles, float seconds) {
    if (!node)
        return missing("localRotate");
    // The plain numbers are interpolated without the shortest-way step: from 350 to 10 the node
    // turns back through 340 degrees. Use rotate for the short way.
    return valueOn<Vec3>(
        node, [node] { return node->localEulerAngles(); }, [node](Vec3 v) { node->setLocalEulerAngles(v); },
        angles, seconds);
}

TweenHandle Tweens::rotate(Node* node, Vec3 worldAngles, float seconds) {
    if (!node)
        return missing("rotate");
    // Built by hand because the shortest-way flag belongs to ValueTween and must be set before
    // startup. With a start of 350 and an end of 10, startup moves the start to -10, so the turn
    // is 20 degrees forward. The setter subtracts the parent's angles as they are at that update:
    // world 90 under a parent at 30 gives local 60.
    auto t = std::make_unique<ValueTween<Vec3>>(
        [node] { return node->eulerAngles(); },
        [node](Vec3 v) { node->setLocalEulerAngles(v - parentAngles(node)); }, worldAngles, seconds);
    t->setShortestAngles(true);
    t->setTarget(node);
    return start(std::move(t));
}

TweenHandle Tweens::rotateBy(Node* node, Vec3 added, float seconds) {
    // Setting the flag after the tween was added still works, because the end is worked out in
    // startup on the first update: a start of 90 with 360 added ends at 450, one full turn.
    return localRotate(node, added, seconds).setRelative(true);
}

// --- colours ---

TweenHandle Tweens::fade(Graphic* graphic, float alpha, float seconds) {
    if (!graphic)
        return missing("fade");
    return valueOn<float>(
        graphic, [graphic] { return graphic->color().a; },
        [graphic](float v) {
            // Only alpha is replaced, so red, green and blue set by others during the fade are
            // kept.
            Color c = graphic->color();
            c.a = v;
            graphic->setColor(c);
        },
        alpha, seconds);
}

TweenHandle Tweens::fade(CanvasGroup* group, float alpha, float seconds) {
    if (!group)
        return missing("fade");
    return valueOn<float>(
        group, [group] { return group->alpha(); }, [group](float v) { group->setAlpha(v); }, alpha, seconds);
}

TweenHandle Tweens::color(Graphic* graphic, Color to, float seconds) {
    if (!graphic)
        return missing("color");
    // All four channels are written, alpha included. A colour tween made after a fade on the same
    // graphic runs later in each step and overrides its alpha.
    return valueOn<Color>(
        graphic, [graphic] { return graphic->color(); }, [graphic](Color c) { graphic->setColor(c); }, to,
        seconds);
}

TweenHandle Tweens::materialFloat(const MaterialPtr& material, std::string name, float to, float seconds) {
    if (!material)
        return missing("materialFloat");
    // The material is shared by the images that use it; the tween only observes it.
    Material* m = material.get();
    // The lambdas copy the name because they outlive this call, and hold a raw pointer so that the
    // tween does not keep the material alive. The weak pointer given to observe tells when it is
    // gone. killTarget takes only nodes and components, so stop this tween through its handle, an
    // id or killAll.
    auto t = std::make_unique<ValueTween<float>>([m, name] { return m->getFloat(name); },
                                                 [m, name](float v) { m->setFloat(name, v); }, to, seconds);
    t->observe(m, nullptr, std::weak_ptr<const void>(material));
    return start(std::move(t));
}

// --- shakes and punches ---

TweenHandle Tweens::shakePosition(Node* node, float duration, Vec3 strength, float vibrato, float randomness,
                                  bool snapping, bool fadeOut) {
    if (!node)
        return missing("shakePosition");
    return shakeOn(node, Channel::Position, duration,
                   ShakeTween::Shake{strength, vibrato, randomness, snapping, fadeOut});
}

TweenHandle Tweens::shakeRotation(Node* node, float duration, Vec3 strength, float vibrato, float randomness,
                                  bool fadeOut) {
    if (!node)
        return missing("shakeRotation");
    // Snapping is offered for positions only; rotation and scale shakes pass false.
    return shakeOn(node, Channel::Rotation, duration,
                   ShakeTween::Shake{strength, vibrato, randomness, false, fadeOut});
}

TweenHandle Tweens::shakeScale(Node* node, float duration, Vec3 strength, float vibrato, float randomness,
                               bool fadeOut) {
    if (!node)
        return missing("shakeScale");
    return shakeOn(node, Channel::Scale, duration,
                   ShakeTween::Shake{strength, vibrato, randomness, false, fadeOut});
}

TweenHandle Tweens::punchPosition(Node* node, Vec3 punch, float duration, float vibrato, float elasticity) {
    if (!node)
        return missing("punchPosition");
    return shakeOn(node, Channel::Position, duration, ShakeTween::Punch{punch, vibrato, elasticity});
}

TweenHandle Tweens::punchRotation(Node* node, Vec3 punch, float duration, float vibrato, float elasticity) {
    if (!node)
        return missing("punchRotation");
    return shakeOn(node, Channel::Rotation, duration, ShakeTween::Punch{punch, vibrato, elasticity});
}

TweenHandle Tweens::punchScale(Node* node, Vec3 punch, float duration, float vibrato, float elasticity) {
    if (!node)
        return missing("punchScale");
    return shakeOn(node, Channel::Scale, duration, ShakeTween::Punch{punch, vibrato, elasticity});
}

// --- sequences ---

SequenceHandle Tweens::sequence() {
    auto s = std::make_unique<Sequence>();
    // The pointer is taken before the move, which leaves s empty. The sequence joins the manager's
    // list while it has no content. Tweens meant for it must be handed over before their first
    // update, since adopt refuses any that have started.
    Sequence* raw = s.get();
    manager().add(std::move(s));
    return SequenceHandle(raw);
}

// --- control ---

int Tweens::kill(std::string_view id, bool complete) {
    return manager().kill(id, complete);
}
int Tweens::killTarget(const Node* node, bool complete) {
    // A null node reaches nothing and returns 0.
    return manager().killTarget(node, complete);
}
int Tweens::killTarget(const Component* component, bool complete) {
    // Tweens on the component's node or on its sibling components are left running.
    return manager().killTarget(component, complete);
}
int Tweens::killAll(bool complete) {
    return manager().killAll(complete);
}
int Tweens::pause(std::string_view id) {
    // The count covers every live tween with this id, including those that were already paused.
    return manager().pause(id);
}
int Tweens::play(std::string_view id) {
    return manager().play(id);
}
int Tweens::pauseAll() {
    // Touches only the tweens that exist now; one made afterwards plays as usual.
    return manager().pauseAll();
}
int Tweens::playAll() {
    // Also resumes tweens that were paused one by one through an id or a handle.
    return manager().playAll();
}
bool Tweens::isTweening(const Node* node) {
    // A tween handed to a sequence has left the manager's list, so it no longer counts here by its
    // own target.
    return manager().isTweening(static_cast<const void*>(node));
}
bool Tweens::isTweening(const Component* component) {
    return manager().isTweening(static_cast<const void*>(component));
}
bool Tweens::isTweening(std::string_view id) {
    return manager().isTweening(id);
}
int Tweens::activeCount() {
    // A sequence counts as one, however many tweens it has taken over.
    return manager().activeCount();
}

} // namespace engine
