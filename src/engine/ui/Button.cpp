// Button: press, pressed look, click and the calls that a click makes.
#include "engine/ui/Button.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"

namespace engine {

// Turns pointer events into a pressed look and a click. The pressed_ and hovered_ flags follow the
// pointer even while the button is not interactable, and showPressedLook is the one place that
// changes and restores colour and scale. A click runs the listeners added in code, then the
// bindings in onClick. A copy takes the bindings, target graphic and interactable flag, but not
// the listeners or the pressed state.
Button::Button(const Button& other)
    : ComponentOf<Button>(other), PointerHandler(other), onClick(other.onClick),
      targetGraphic(other.targetGraphic), interactable_(other.interactable_) {}

void Button::setInteractable(bool on) {
    if (on == interactable_)
        return;
    interactable_ = on;
    // Switching off during a press removes the look; switching on again while the pointer is still
    // held inside brings it back.
    if (!on)
        showPressedLook(false);
    else if (pressed_ && hovered_)
        showPressedLook(true);
    if (Engine::exists())
        Engine::get().markDirty();
}

bool Button::isInteractableNow() const {
    if (!interactable_ || !isActiveAndEnabled())
        return false;
    // The walk starts at the button's own node and goes up to the root. One enabled group that is
    // not interactable blocks the button, and no group further down can lift that.
    for (const Node* n = node(); n; n = n->parent())
        for (auto& c : n->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
                return false;
    return true;
}

void Button::addListener(std::function<void()> listener) {
    // Empty functions are dropped here because calling one in click would throw.
    if (listener)
        listeners_.push_back(std::move(listener));
}

void Button::removeAllListeners() {
    // The bindings in onClick stay.
    listeners_.clear();
}

void Button::click() {
    if (!isInteractableNow())
        return;
    // A listener may add or remove listeners, or destroy this button's view: work on copies and
    // stop as soon as the button is gone.
    Weak<Component> self(this);
    // Because of the copy, a listener removed during this click still runs, and one added waits
    // for the next click.
    auto listeners = listeners_;
    auto bindings = onClick;
    for (auto& listener : listeners) {
        listener();
        if (!self)
            return;
    }
    for (auto& binding : bindings) {
        // The result is ignored, so a binding that fails does not stop those after it.
        callBinding(binding);
        if (!self)
            return;
    }
}

bool Button::callBinding(const MethodBinding& binding) {
    if (!binding.target) {
        Log::warning("Click binding '" + binding.method + "' has no target");
        return false;
    }
    Component* receiver = nullptr;
    if (!binding.component.empty()) {
        receiver = binding.target->componentByClass(binding.component);
    } else {
        // Without a component name, the first component in the node's order that has the method
        // receives the call.
        for (auto& c : binding.target->components()) {
            if (c->methods().find(binding.method)) {
                receiver = c.get();
                break;
            }
        }
    }
    if (!receiver) {
        Log::warning("Click binding: no " + (binding.component.empty() ? "component" : binding.component) +
                     " with method '" + binding.method + "' at " + binding.target->path());
        return false;
    }
    return receiver->call(binding.method, binding.argument);
}

void Button::fields(FieldVisitor& v) {
    v.field("interactable", interactable_);
    v.field("onClick", onClick);
    v.field("targetGraphic", targetGraphic);
}

void Button::awake() {
    if (Engine::exists())
        Engine::get().service<EventSystem>();
}

void Button::onDisable() {
    showPressedLook(false);
    // A button enabled again needs a new press before it shows the look.
    pressed_ = false;
    hovered_ = false;
}

void Button::onPointerDown(const PointerEvent&) {
    // Set before the check, so that setInteractable can show the look later in the same press.
    pressed_ = true;
    hovered_ = true;
    if (isInteractableNow())
        showPressedLook(true);
}

void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    hovered_ = false;
    showPressedLook(false);
}

void Button::onPointerClick(const PointerEvent&) {
    click();
}

void Button::onPointerEnter(const PointerEvent&) {
    hovered_ = true;
    if (pressed_ && isInteractableNow())
        showPressedLook(true);
}

void Button::onPointerExit(const PointerEvent&) {
    // pressed_ stays set, so dragging back in shows the look again.
    hovered_ = false;
    showPressedLook(false);
}

Graphic* Button::lookGraphic() const {
    if (targetGraphic)
        return targetGraphic;
    return node() ? node()->getComponent<Graphic>() : nullptr;
}

void Button::showPressedLook(bool on) {
    Node* n = node();
    // A repeated call must stop here: a second "on" would save the tinted colour and the changed
    // scale as the originals.
    if (!n || on == lookShown_)
        return;
    lookShown_ = on;
    if (on) {
        Graphic* g = lookGraphic();
        // Remembered weakly so that the undo reaches the graphic that was tinted, even if
        // targetGraphic changes, and skips it if it was destroyed.
        lookGraphic_ = Weak<Component>(g);
        if (g) {
            savedColor_ = g->color();
            shownColor_ = {savedColor_.r * kPressedTint, savedColor_.g * kPressedTint,
                           savedColor_.b * kPressedTint, savedColor_.a};
            g->setColor(shownColor_);
        }
        savedScale_ = n->localScale();
        shownScale_ = savedScale_ * kPressedScale;
        n->setLocalScale(shownScale_);
    } else {
        // Undo only what is still ours: a tween or the game may have set a new colour or scale
        // while the button was held, and that one stays.
        if (auto* g = static_cast<Graphic*>(lookGraphic_.get()); g && g->color() == shownColor_)
            g->setColor(savedColor_);
        // Checked apart from the colour, so either can be restored when the other has been
        // changed.
        if (n->localScale() == shownScale_)
            n->setLocalScale(savedScale_);
        lookGraphic_ = Weak<Component>();
    }
    if (Engine::exists())
        Engine::get().markDirty();
}

} // namespace engine
