// Graphic: the base of every UI component that draws (Image, RawImage, Text) and can take the pointer.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

// A graphic draws into its node's rectangle. Its colour multiplies what it draws (alpha included;
// CanvasGroups above multiply the alpha again). A graphic whose raycastTarget is on takes pointer
// presses for its node, so the event system can find the button or scroll view above it.
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void setColor(Color color);
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }
    // Shared with every graphic that uses the same material; null draws plainly.
    MaterialPtr material() const { return material_; }
    void setMaterial(MaterialPtr material);

    // Scene fields: "color", "raycastTarget", "material".
    void fields(FieldVisitor& v) override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;

private:
    Color color_;
    bool raycastTarget_ = true;
    MaterialPtr material_;
};

} // namespace engine
