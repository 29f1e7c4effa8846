// Image: a sprite drawn into the node's rectangle, whole or as a nine-slice.
#pragma once

#include "engine/ui/Graphic.hpp"

#include <string_view>

namespace engine {

enum class ImageType {
    Simple, // the sprite stretched over the rectangle (or fitted, with preserveAspect)
    Sliced, // corners kept at their size, edges and centre stretched
};

// Nine-slice borders in sprite pixels.
struct SliceBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const SliceBorder&) const = default;
};

// One textured quad of an image: where it goes in the node's local space and which pixels of the
// sprite's texture it shows (texture pixels, y from the top, like Sprite::rect).
struct ImageQuad {
    Rect local;
    Rect source;
};

class Image : public ComponentOf<Image, Graphic> {
public:
    static constexpr const char* kClassName = "Image";

    SpritePtr sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite);
    // Sizes the node's rectangle to the sprite's own size in design units (keeps the anchors).
    void setNativeSize();

    // Simple images only: fit the sprite inside the rectangle keeping its aspect ratio, centred.
    bool preserveAspect = false;
    ImageType type = ImageType::Simple;
    SliceBorder border; // used when type is Sliced

    // The quads to draw, in the node's local space: one for a simple image, up to nine for a
    // sliced one (empty slices are left out). Returns how many were written; 0 without a sprite.
    int buildQuads(ImageQuad out[9]) const;
    // The part of the rectangle a simple image covers (the whole rectangle unless preserveAspect).
    Rect drawRect() const;

    // Scene fields: Graphic's, "sprite", "preserveAspect", "type" ("Simple"/"Sliced"),
    // "borderLeft", "borderBottom", "borderRight", "borderTop".
    void fields(FieldVisitor& v) override;

private:
    SpritePtr sprite_;
};

} // namespace engine
