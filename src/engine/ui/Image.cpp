// Image: sprite handling, native size and the quads of simple and sliced images.
#include "engine/ui/Image.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"

#include <algorithm>

namespace engine {

namespace {
float unitsPerPixel(const Sprite& s) {
    // A pixelsPerUnit of zero or less cannot be divided by and counts as one unit per pixel.
    return s.pixelsPerUnit > 0.f ? 1.f / s.pixelsPerUnit : 1.f;
}
} // namespace

void Image::setSprite(SpritePtr sprite) {
    if (sprite == sprite_)
        return;
    sprite_ = std::move(sprite);
    if (Engine::exists())
        Engine::get().markDirty();
}

void Image::setNativeSize() {
    if (!sprite_ || !node())
        return;
    // The sprite's size is in pixels and the node's in units: 200 pixels at 100 per unit become 2
    // units.
    node()->setSize(sprite_->size() * unitsPerPixel(*sprite_));
    if (Engine::exists())
        Engine::get().markDirty();
}

Rect Image::drawRect() const {
    if (!node())
        return {};
    Rect r = node()->rect();
    // Empty sides are turned away here because both aspect ratios below divide by a height.
    if (!preserveAspect || !sprite_ || sprite_->rect.width <= 0.f || sprite_->rect.height <= 0.f ||
        r.width <= 0.f || r.height <= 0.f)
        return r;
    float spriteAspect = sprite_->rect.width / sprite_->rect.height;
    Vec2 size{r.width, r.height};
    // The side with room to spare shrinks and the result is centred: a square sprite in a 200 by
    // 100 rectangle draws 100 by 100, with 50 free on each side.
    if (r.width / r.height > spriteAspect)
        size.x = r.height * spriteAspect;
    else
        size.y = r.width / spriteAspect;
    Vec2 c = r.center();
    return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

// Fills `out` from the front and returns how many entries are valid, 0 without a sprite or node;
// entries past that count are left untouched.
int Image::buildQuads(ImageQuad out[9]) const {
    if (!sprite_ || !node())
        return 0;
    const Rect src = sprite_->rect;
    if (type == ImageType::Simple) {
        out[0] = {drawRect(), src};
        return 1;
    }

    // Sliced: the borders keep their size in design units unless the rectangle is too small for
    // both borders of an axis, in which case they shrink together.
    Rect r = node()->rect();
    float k = unitsPerPixel(*sprite_);
    // Borders are in source pixels, and each is held within the sprite so that no cut falls
    // outside its rectangle.
    float left = std::clamp(border.left, 0.f, src.width), right = std::clamp(border.right, 0.f, src.width);
    float bottom = std::clamp(border.bottom, 0.f, src.height), top = std::clamp(border.top, 0.f, src.height);
    float sx = 1.f, sy = 1.f;
    // Two borders of 20 at k = 1 in a rectangle 30 wide give sx = 30 / 40 = 0.75, so each takes 15
    // and nothing is left for the middle. The axes shrink separately.
    if ((left + right) * k > r.width && left + right > 0.f)
        sx = r.width / ((left + right) * k);
    if ((bottom + top) * k > r.height && bottom + top > 0.f)
        sy = r.height / ((bottom + top) * k);

    // Four cuts on each axis bound three columns and three rows. Only the local cuts are scaled,
    // so a shrunken border still shows its whole source strip.
    const float lx[4] = {r.x, r.x + left * k * sx, r.x + r.width - right * k * sx, r.x + r.width};
    const float ly[4] = {r.y, r.y + bottom * k * sy, r.y + r.height - top * k * sy, r.y + r.height};
    // Source columns left to right; source rows listed bottom to top to match ly (texture rows
    // run from the top).
    const float tx[4] = {src.x, src.x + left, src.x + src.width - right, src.x + src.width};
    const float ty[4] = {src.y + src.height, src.y + src.height - bottom, src.y + top, src.y};

    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect local{lx[col], ly[row], lx[col + 1] - lx[col], ly[row + 1] - ly[row]};
            // ty falls as the row rises, so the upper cut ty[row + 1] is the origin and the height
            // is subtracted the other way round.
            Rect source{tx[col], ty[row + 1], tx[col + 1] - tx[col], ty[row] - ty[row + 1]};
            // Empty cells are dropped, so a sliced image with no borders comes out as the centre
            // quad alone.
            if (local.width <= 0.f || local.height <= 0.f || source.width <= 0.f || source.height <= 0.f)
                continue;
            out[n++] = {local, source};
        }
    }
    return n;
}

void Image::fields(FieldVisitor& v) {
    Graphic::fields(v);
    v.field("sprite", sprite_);
    v.field("preserveAspect", preserveAspect);
    // The current type's name goes in first, so a visitor that does not change the text keeps the
    // type.
    std::string typeName = type == ImageType::Sliced ? "Sliced" : "Simple";
    v.field("type", typeName);
    if (typeName == "Sliced")
        type = ImageType::Sliced;
    else if (typeName == "Simple")
        type = ImageType::Simple;
    else
        Log::warning("Image: unknown type '" + typeName + "', kept " +
                     (type == ImageType::Sliced ? "Sliced" : "Simple"));
    // Borders are stored as given; buildQuads limits them to the sprite in use, which can change
    // later.
    v.field("borderLeft", border.left);
    v.field("borderBottom", border.bottom);
    v.field("borderRight", border.right);
    v.field("borderTop", border.top);
}

} // namespace engine
