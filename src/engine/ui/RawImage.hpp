// RawImage: a whole texture (or a part of it by uvRect) drawn into the node's rectangle.
#pragma once

#include "engine/ui/Graphic.hpp"

#include <memory>

namespace engine {

// Used for textures made at run time, such as a screen capture shown as a preview.
class RawImage : public ComponentOf<RawImage, Graphic> {
public:
    static constexpr const char* kClassName = "RawImage";

    std::shared_ptr<Texture> texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> texture);

    // The part of the texture shown, in 0..1 texture coordinates with y from the bottom.
    Rect uvRect{0.f, 0.f, 1.f, 1.f};

    // Scene fields: Graphic's and "uvRect" ([x, y] as "uvPosition" and [w, h] as "uvSize").
    void fields(FieldVisitor& v) override;

private:
    std::shared_ptr<Texture> texture_;
};

} // namespace engine
