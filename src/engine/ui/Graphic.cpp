// Graphic: colour, material and the raycast flag shared by everything that draws.
#include "engine/ui/Graphic.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

void Graphic::setColor(Color color) {
    if (color == color_)
        return;
    color_ = color;
    if (Engine::exists())
        Engine::get().markDirty();
}

void Graphic::setMaterial(MaterialPtr material) {
    if (material == material_)
        return;
    material_ = std::move(material);
    if (Engine::exists())
        Engine::get().markDirty();
}

void Graphic::fields(FieldVisitor& v) {
    v.field("color", color_);
    v.field("raycastTarget", raycastTarget_);
    v.field("material", material_);
}

} // namespace engine
