// RawImage: a texture shown in a rectangle.
#include "engine/ui/RawImage.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

void RawImage::setTexture(std::shared_ptr<Texture> texture) {
    // This compares pointers, so setting the same texture again marks nothing dirty, even if its
    // pixels have changed.
    if (texture == texture_)
        return;
    texture_ = std::move(texture);
    if (Engine::exists())
        Engine::get().markDirty();
}

void RawImage::fields(FieldVisitor& v) {
    Graphic::fields(v);
    Vec2 position{uvRect.x, uvRect.y}, size{uvRect.width, uvRect.height};
    v.field("uvPosition", position);
    v.field("uvSize", size);
    // Copied back after the visit, so values the visitor changed in the locals reach uvRect.
    uvRect = {position.x, position.y, size.x, size.y};
}

} // namespace engine
