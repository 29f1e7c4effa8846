// CanvasGroup: the alpha and the pointer flags of a subtree.
#include "engine/ui/CanvasGroup.hpp"

#include "engine/core/Engine.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasGroup::setAlpha(float alpha) {
    // NaN compares false with both bounds and would get through the clamp, so it becomes 0 first.
    alpha = std::isnan(alpha) ? 0.f : std::clamp(alpha, 0.f, 1.f);
    if (alpha == alpha_)
        return;
    alpha_ = alpha;
    if (Engine::exists())
        Engine::get().markDirty();
}

void CanvasGroup::fields(FieldVisitor& v) {
    v.field("alpha", alpha_);
    // The visitor writes the member past setAlpha, so a loaded 1.5 is brought back to 1 here.
    alpha_ = std::isnan(alpha_) ? 0.f : std::clamp(alpha_, 0.f, 1.f);
    v.field("interactable", interactable);
    v.field("blocksRaycasts", blocksRaycasts);
}

} // namespace engine
