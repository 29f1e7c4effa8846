// CanvasGroup: fades and disables a whole subtree at once.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {

// Its alpha multiplies the alpha of every graphic under it (groups nest by product). With
// interactable off, buttons under it do not click; with blocksRaycasts off, nothing under it
// takes the pointer, so presses fall through to what lies below.
class CanvasGroup : public ComponentOf<CanvasGroup> {
public:
    static constexpr const char* kClassName = "CanvasGroup";

    float alpha() const { return alpha_; }
    void setAlpha(float alpha); // kept in 0..1

    bool interactable = true;
    bool blocksRaycasts = true;

    // Scene fields: "alpha", "interactable", "blocksRaycasts".
    void fields(FieldVisitor& v) override;

private:
    float alpha_ = 1.f;
};

} // namespace engine
