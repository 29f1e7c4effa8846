// DrawList: the tree walk, the clips, and the sizes pictures and texts are rendered at.
#include "engine/render/DrawList.hpp"

#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/render/LightSweep.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Flattens the UI tree into a list of drawing commands in paint order and compares two such lists
// to find the pixels that changed. `build` walks the nodes; for each one that can be seen it
// settles the clip, maps the node to frame pixels and appends commands for its images and texts.
// Quads and strings sit in side arrays that the commands point into by index, so a command means
// something only together with its own list. Once a list is drawn, `letGoOfTextures` drops its
// hold on the textures, and `changedSince` can still compare it with the next frame's list.
float Affine::xScale() const {
    return std::hypot(a, b);
}

float Affine::yScale() const {
    return std::hypot(c, d);
}

// The vectors are cleared, not freed, and `texts_` is not even cleared: only its count goes back
// to zero, so old strings lend their memory to new ones. A list starts out unclipped, which
// `changedSince` relies on when it follows the clips from the first command.
void DrawList::build(World& world, int width, int height, bool forCapture) {
    commands_.clear();
    quads_.clear();
    textCount_ = 0;
    width_ = width;
    height_ = height;
    pixelsPerUnit_ = static_cast<float>(width_) / kDesignWidth;
    clipped_ = false;
    UiGeometry::walk(
        world, [this](Node& node, const UiNodeState& state) { addNode(node, state); }, forCapture);
}

// The reference holds only until the next `add`, because growing the vector may move its elements.
// Callers finish with one command before they add another.
DrawCommand& DrawList::add(DrawCommand::Kind kind, const Affine& m) {
    DrawCommand& c = commands_.emplace_back();
    c.kind = kind;
    c.m = m;
    return c;
}

// Brings the list's clip in line with the node's and returns false when nothing of the node can
// show. `clipped_` and `clip_` mirror the last clip command written, so neighbours under the same
// clip share one command.
bool DrawList::clip(const UiNodeState& state) {
    if (!state.clipped) {
        if (clipped_)
            add(DrawCommand::Kind::NoClip, {});
        clipped_ = false;
        return true;
    }
    // The node's clip is in design units with y up from the frame's centre, so y is flipped and
    // the top edge comes from y + height. In a 1500 x 1000 frame at 2 pixels a unit, the clip
    // {-100, 50, 200, 100} becomes x 550 to 950 and y 200 to 400. Edges are rounded rather than
    // sizes, so clips that share an edge still meet.
    const float k = pixelsPerUnit_, cx = width_ * 0.5f, cy = height_ * 0.5f;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float x0 = std::max(std::round(state.clip.x * k + cx), 0.f);
    const float x1 = std::min(std::round((state.clip.x + state.clip.width) * k + cx), w);
    const float y0 = std::max(std::round(cy - (state.clip.y + state.clip.height) * k), 0.f);
    const float y1 = std::min(std::round(cy - state.clip.y * k), h);
    // No command is written here and the clip state stays as it was, so it still describes what
    // the list last set.
    if (x1 <= x0 || y1 <= y0)
        return false; // clipped away entirely
    const Rect r{x0, y0, x1 - x0, y1 - y0};
    if (!clipped_ || !(r == clip_)) {
        add(DrawCommand::Kind::Clip, {}).pixels = r;
        clip_ = r;
        clipped_ = true;
    }
    return true;
}

// Components are drawn in the order the node holds them. Components other than images, raw images
// and texts are passed over, and a node with none of those three leaves no clip command behind.
void DrawList::addNode(Node& node, const UiNodeState& state) {
    if (state.alpha <= 0.f || node.components().empty())
        return;
    bool checked = false, visible = true;
    Affine m;
    for (auto& c : node.components()) {
        if (!c->enabled())
            continue;
        const auto* image = dynamic_cast<const Image*>(c.get());
        const auto* raw = image ? nullptr : dynamic_cast<const RawImage*>(c.get());
        const auto* text = image || raw ? nullptr : dynamic_cast<const Text*>(c.get());
        if (!image && !raw && !text)
            continue;
        // Clip and mapping belong to the node, so they are worked out once, at its first drawable
        // component.
        if (!checked) {
            checked = true;
            visible = clip(state);
            const glm::mat4& w = state.world;
            const float k = pixelsPerUnit_;
            // glm matrices are indexed by column, so w[0] and w[1] are the images of the x and y
            // axes and w[3] is the translation. The second row is negated because frame y runs
            // down. An unscaled node at (100, 50) in a 1500 x 1000 frame at 2 pixels a unit gets a
            // = 2, d = -2, tx = 950, ty = 400.
            m = {w[0][0] * k,
                 -w[0][1] * k,
                 w[1][0] * k,
                 -w[1][1] * k,
                 w[3][0] * k + width_ * 0.5f,
                 height_ * 0.5f - w[3][1] * k};
        }
        // The clip is the same for the whole node, so its remaining components are hidden as well.
        if (!visible)
            return;
        if (image)
            addImage(*image, m, state.alpha);
        else if (raw)
            addRawImage(*raw, m, state.alpha);
        else
            addText(*text, m, state.alpha);
    }
}

void DrawList::addImage(const Image& image, const Affine& m, float groupAlpha) {
    const Color color = image.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const bool sweep = LightSweep::applies(image.material().get());
    const SpritePtr sprite = image.sprite();
    if (!sprite) {
        // A plain rectangle of the image's colour: panels, masks, placeholders.
        DrawCommand& fill = add(DrawCommand::Kind::Fill, m);
        fill.color = color;
        fill.alpha = alpha;
        fill.local = image.node()->rect();
        if (sweep) {
            DrawCommand& s = add(DrawCommand::Kind::Sweep, m);
            s.alpha = alpha;
            s.local = image.drawRect();
            s.position = image.material()->getFloat(LightSweep::kPosition, 0.f);
            // Without a picture the sweep has no quads to borrow, so it gets one of its own, over
            // the band's frame with a unit source.
            s.firstQuad = static_cast<int>(quads_.size());
            s.quadCount = 1;
            quads_.push_back({s.local, {0.f, 0.f, 1.f, 1.f}});
        }
        return;
    }
    ImageQuad quads[9];
    const int n = image.buildQuads(quads);
    const std::shared_ptr<Texture>& texture = sprite->texture;
    if (!texture || texture->width <= 0 || texture->height <= 0 || n == 0)
        return; // a sprite whose picture is missing draws nothing

    // Vector pictures are rendered for the pixels a picture pixel covers where it is least
    // stretched: the whole of a simple image, the corners of a nine-slice (its edges and centre
    // are stretched on purpose and would ask for an enormous picture).
    float pixelWidth = 0.f;
    if (texture->isVector()) {
        // A picture stretched along one axis is rendered for that axis, but at most four times
        // finer than the other needs.
        float ratio = INFINITY;
        // The smallest ratio over the quads wins. A quad showing 10 pixels per picture pixel
        // across and 1 down counts as min(10, 4 * 1) = 4.
        for (int i = 0; i < n; ++i) {
            // Skipping empty sources keeps the divisions below from dividing by zero; if every
            // quad is skipped, the ratio stays infinite and nothing is drawn.
            if (quads[i].source.width <= 0.f || quads[i].source.height <= 0.f)
                continue;
            const float rx = m.xScale() * quads[i].local.width / quads[i].source.width;
            const float ry = m.yScale() * quads[i].local.height / quads[i].source.height;
            ratio = std::min(ratio, std::min(std::max(rx, ry), 4.f * std::min(rx, ry)));
        }
        if (!std::isfinite(ratio))
            return;
        pixelWidth = ratio * static_cast<float>(texture->width);
        const Rect& l0 = quads[0].local;
        const Rect& s0 = quads[0].source;
        // The two scales are compared by cross-multiplying: across / down equals the horizontal
        // scale over the vertical one, and within 2% of 1 counts as unstretched.
        const float across = m.xScale() * l0.width * s0.height, down = m.yScale() * l0.height * s0.width;
        const bool uniform = across > 0.f && down > 0.f && std::fabs(across / down - 1.f) < 0.02f;
        if (n == 1 && m.axisAligned() && uniform) {
            // Exactly the whole pixels the picture will cover, so it is copied without scaling.
            const float x0 = std::round(m.apply({l0.x, l0.y}).x),
                        x1 = std::round(m.apply({l0.x + l0.width, l0.y}).x);
            // The quad may show just part of the texture, so its width is scaled up to the whole.
            // If 50 of 100 picture pixels span 10.4 to 40.6, the edges round to 10 and 41, and 31
            // * 100 / 50 asks for a rendering 62 wide.
            pixelWidth = (x1 - x0) * static_cast<float>(texture->width) / s0.width;
        }
        // Also catches a quad whose rounded edges fall on the same pixel, and NaN.
        if (!(pixelWidth >= 0.5f))
            return; // scaled to nothing
    }
    // Taken before the quads are pushed, since both the picture and its sweep refer to this start.
    const int firstQuad = static_cast<int>(quads_.size());
    DrawCommand& picture = add(DrawCommand::Kind::Picture, m);
    picture.color = color;
    picture.alpha = alpha;
    picture.texture = texture;
    picture.textureVersion = texture->version;
    picture.pixelWidth = pixelWidth;
    picture.firstQuad = firstQuad;
    picture.quadCount = n;
    for (int i = 0; i < n; ++i)
        quads_.push_back({quads[i].local, quads[i].source});
    if (sweep) {
        DrawCommand& s = add(DrawCommand::Kind::Sweep, m);
        s.alpha = alpha;
        s.local = image.drawRect();
        s.position = image.material()->getFloat(LightSweep::kPosition, 0.f);
        s.texture = texture;
        s.textureVersion = texture->version;
        s.pixelWidth = pixelWidth;
        s.firstQuad = firstQuad; // the picture's own quads (`picture` may have moved)
        s.quadCount = n;
    }
}

void DrawList::addRawImage(const RawImage& raw, const Affine& m, float groupAlpha) {
    const Color color = raw.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f)
        return;
    const Rect r = raw.node()->rect();
    const std::shared_ptr<Texture>& texture = raw.texture();
    if (!texture) {
        DrawCommand& fill = add(DrawCommand::Kind::Fill, m);
        fill.color = color;
        fill.alpha = alpha;
        fill.local = r;
        return;
    }
    if (texture->width <= 0 || texture->height <= 0)
        return;
    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    const Rect uv = raw.uvRect; // y from the bottom
    // `pixelWidth` keeps its default of 0 here, so a raw image is listed at its texture's natural
    // size.
    DrawCommand& picture = add(DrawCommand::Kind::Picture, m);
    picture.color = color;
    picture.alpha = alpha;
    picture.texture = texture;
    picture.textureVersion = texture->version;
    picture.firstQuad = static_cast<int>(quads_.size());
    picture.quadCount = 1;
    // The uv rectangle is turned into picture pixels counted from the top. For a 100 x 200
    // texture, the bottom quarter {0, 0, 1, 0.25} becomes {0, 150, 100, 50}.
    quads_.push_back({r, {uv.x * tw, (1.f - uv.y - uv.height) * th, uv.width * tw, uv.height * th}});
}

void DrawList::addText(const Text& text, const Affine& m, float groupAlpha) {
    const Color color = text.color();
    const float alpha = color.a * groupAlpha;
    if (alpha <= 0.f || text.text().empty() || text.fontSize <= 0)
        return;
    // Rendered at the size the text is seen at, in steps of a quarter octave while it is scaled
    // (a pressed button, a popping dialog), so animations reuse a few renderings.
    const float scale = std::sqrt(m.xScale() * m.yScale()) / pixelsPerUnit_;
    if (!(scale > 1e-3f))
        return;
    // Rounding up makes the rendering at least as large as the text is seen, so it is shrunk
    // rather than enlarged. A scale of 1.3 steps to 2^0.5 = 1.414 and 0.9 steps to 1; scales
    // within 1% of 1 count as exactly 1.
    const float stepped =
        std::fabs(scale - 1.f) < 0.01f ? 1.f : std::exp2(std::ceil(std::log2(scale) * 4.f) / 4.f);
    const float q = pixelsPerUnit_ * stepped; // rendering pixels per local unit
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * q));
    if (pixelSize < 1)
        return;
    const Rect r = text.node()->rect();
    DrawCommand& c = add(DrawCommand::Kind::Text, m);
    c.color = color;
    c.alpha = alpha;
    c.local = r;
    c.font = text.font;
    c.bold = text.bold;
    c.pixelSize = pixelSize;
    // The 0.01 keeps a product that lands just under a whole number from losing a pixel. A
    // negative width ends as 0, and the upper bound keeps the cast within int.
    c.wrap = static_cast<int>(std::clamp(std::floor(r.width * q + 0.01f), 0.f, 1e6f));
    c.align = alignmentFraction(text.alignment);
    c.lineSpacing = text.lineSpacing;
    c.scale = scale;
    c.stepped = stepped;
    c.renderScale = q;
    // `texts_` grows when this frame has more texts than any before and is never cut back, so
    // `textCount_`, not its size, tells how many are current.
    if (textCount_ == texts_.size())
        texts_.emplace_back();
    texts_[textCount_].assign(text.text()); // keeps the string's memory from the last frame
    c.textIndex = static_cast<int>(textCount_++);
}

namespace {

// Both arrays must hold at least `n` quads; `same` compares the counts before it calls this.
bool sameQuads(const DrawQuad* a, const DrawQuad* b, int n) {
    for (int i = 0; i < n; ++i)
        if (!(a[i].local == b[i].local) || !(a[i].source == b[i].source))
            return false;
    return true;
}

// An empty rectangle adds nothing, so a default Rect can start a running union without pulling the
// origin into it.
Rect unite(const Rect& a, const Rect& b) {
    if (a.width <= 0.f || a.height <= 0.f)
        return b;
    if (b.width <= 0.f || b.height <= 0.f)
        return a;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that merely touch have no overlap and give an empty Rect.
Rect meet(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

// The box around a rectangle of local space once mapped.
Rect mapped(const Affine& m, const Rect& l) {
    // All four corners are needed: under rotation any of them can be the extreme one, and the y
    // flip swaps top and bottom.
    const Vec2 p[4] = {m.apply({l.x, l.y}), m.apply({l.x + l.width, l.y}), m.apply({l.x, l.y + l.height}),
                       m.apply({l.x + l.width, l.y + l.height})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

void DrawList::letGoOfTextures() {
    for (DrawCommand& c : commands_) {
        if (c.texture)
            c.listed = std::move(c.texture);
        // Assigning to a weak_ptr copies from the shared_ptr even through std::move, so this reset
        // is what gives up ownership. A second call finds no texture and leaves `listed` alone.
        c.texture.reset();
    }
}

namespace {

// The texture a command draws, held or let go of (none once it is gone).
const Texture* textureOf(const DrawCommand& c) {
    // Fit for comparing identity, not for reading: the lock ends on return, so this pointer does
    // not keep the texture alive.
    return c.texture ? c.texture.get() : c.listed.lock().get();
}

} // namespace

// Compares what two commands draw, each looked up in its own list. `firstQuad` and `textIndex` are
// left out because the same drawing may sit at another index in the other list. The version shows
// a change to a texture's pixels when the texture object is the same.
bool DrawList::same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const {
    if (a.kind != b.kind || !(a.m == b.m) || !(a.color == b.color) || a.alpha != b.alpha ||
        !(a.local == b.local) || !(a.pixels == b.pixels) || textureOf(a) != textureOf(b) ||
        a.textureVersion != b.textureVersion || a.pixelWidth != b.pixelWidth || a.quadCount != b.quadCount ||
        a.position != b.position)
        return false;
    if (a.quadCount > 0 && !sameQuads(quads(a), other.quads(b), a.quadCount))
        return false;
    if (a.kind != DrawCommand::Kind::Text)
        return true;
    return a.font == b.font && a.bold == b.bold && a.pixelSize == b.pixelSize && a.wrap == b.wrap &&
           a.align == b.align && a.lineSpacing == b.lineSpacing && a.scale == b.scale &&
           a.stepped == b.stepped && text(a) == other.text(b);
}

// Clips and texts fall to the default and get the whole frame, since their extent can't be told
// from the command.
Rect DrawList::bounds(const DrawCommand& c) const {
    Rect box;
    switch (c.kind) {
    case DrawCommand::Kind::Fill:
    case DrawCommand::Kind::Sweep:
        box = mapped(c.m, c.local);
        break;
    case DrawCommand::Kind::Picture:
        for (int i = 0; i < c.quadCount; ++i)
            box = unite(box, mapped(c.m, quads(c)[i].local));
        break;
    default:
        return {0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
    }
    if (box.width <= 0.f || box.height <= 0.f)
        return {};
    // A box from 10.3 to 20.6 becomes 9 to 22: outward to whole pixels, then one more on each
    // side.
    const float x0 = std::floor(box.x) - 1.f, y0 = std::floor(box.y) - 1.f;
    const float x1 = std::ceil(box.x + box.width) + 1.f, y1 = std::ceil(box.y + box.height) + 1.f;
    return {x0, y0, x1 - x0, y1 - y0};
}

// Commands are matched by position, so an inserted or removed one changes the count and damages
// the whole frame. Otherwise the damage grows, command by command, into one rectangle around all
// the changes.
Damage DrawList::changedSince(const DrawList& previous) const {
    const Rect whole{0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
    const Damage all{true, whole};
    if (width_ != previous.width_ || height_ != previous.height_ ||
        commands_.size() != previous.commands_.size())
        return all;
    Rect clip = whole, damage;
    for (size_t i = 0; i < commands_.size(); ++i) {
        const DrawCommand& a = commands_[i];
        const DrawCommand& b = previous.commands_[i];
        if (a.kind != b.kind)
            return all;
        if (a.kind == DrawCommand::Kind::Clip || a.kind == DrawCommand::Kind::NoClip) {
            // Clips have to match exactly, which lets the single running `clip` stand for both
            // lists.
            if (!(a.pixels == b.pixels))
                return all;
            clip = a.kind == DrawCommand::Kind::Clip ? a.pixels : whole;
            continue;
        }
        if (same(a, previous, b))
            continue;
        if (a.kind == DrawCommand::Kind::Text || b.kind == DrawCommand::Kind::Text)
            return all; // its extent is the rendering's, unknown here
        // Both places count: the new one has to be painted, and the old one has to show what was
        // behind it.
        damage = unite(damage, meet(bounds(a), clip));
        damage = unite(damage, meet(previous.bounds(b), clip));
    }
    damage = meet(damage, whole);
    // A change wholly outside its clip or the frame leaves an empty rectangle, so `any` is false
    // although the commands differ.
    return {damage.width > 0.f && damage.height > 0.f, damage};
}

} // namespace engine
