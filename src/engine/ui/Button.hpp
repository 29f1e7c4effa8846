// Button: clicks when a press is released over it, with a pressed look while it is held.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"
#include "engine/ui/PointerHandler.hpp"

#include <functional>
#include <vector>

namespace engine {

class Graphic;

// A click needs the release over the same button that took the press, with the button still
// interactable (itself and every CanvasGroup above) and active. Moving off and back on before the
// release still clicks; a press that turns into a drag of a scroll view above cancels the click.
// A click runs the listeners in the order they were added, then the scene bindings in `onClick`.
// Either may destroy the button's own view; the rest of the click is skipped once the button is
// gone.
class Button : public ComponentOf<Button>, public PointerHandler {
public:
    static constexpr const char* kClassName = "Button";

    Button() = default;
    // A copy keeps the scene fields (bindings, target graphic, interactable) but not the run-time
    // listeners, which belong to whoever added them to the original.
    Button(const Button& other);

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Interactable here and in every CanvasGroup above, and active.
    bool isInteractableNow() const;

    void addListener(std::function<void()> listener);
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    // Scene bindings, called by method name after the listeners.
    std::vector<MethodBinding> onClick;
    // The graphic darkened while pressed; null: the first Graphic on the button's node.
    Graphic* targetGraphic = nullptr;

    bool isPressed() const { return pressed_; }
    // Runs the click as a release over the button would (listeners, then bindings), if the
    // button is interactable now.
    void click();

    // Calls a scene binding: the named component of the target node, or its first component
    // whose method table has the method. False (and a log line) when it cannot.
    static bool callBinding(const MethodBinding& binding);

    // How the pressed look differs: colours multiplied by kPressedTint, scale by kPressedScale.
    static constexpr float kPressedTint = 0.85f;
    static constexpr float kPressedScale = 0.96f;

    // Scene fields: "interactable", "onClick", "targetGraphic".
    void fields(FieldVisitor& v) override;
    void awake() override;
    void onDisable() override;

    bool handlesPress() const override { return true; }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;

private:
    Graphic* lookGraphic() const;
    void showPressedLook(bool on);

    bool interactable_ = true;
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false; // a press of this button is in progress
    bool hovered_ = false; // and the pointer is over it
    // The pressed look, and what it replaced, so that it can be taken back exactly (and left
    // alone if something else changed the colour or scale in the meantime).
    bool lookShown_ = false;
    Color savedColor_, shownColor_;
    Vec3 savedScale_{1.f}, shownScale_{1.f};
    Weak<Component> lookGraphic_;
};

} // namespace engine
