// DrawList: what a frame shows, as neutral drawing commands made from the UI tree once a frame.
// The window's renderer and the canvas carry the commands out; the headless backend keeps them
// for tests to read.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Types.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Node;
class Image;
class RawImage;
class Text;
struct UiNodeState;

// A node's local space (design units, y up) to frame pixels (origin at the frame's top left, y
// down): the node's world matrix flattened to 2D, then the canvas mapping.
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f; // x' = a x + c y + tx, y' = b x + d y + ty

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Pixels covered by one local unit along x and along y.
    float xScale() const;
    float yScale() const;
    // Upright and not mirrored: drawn on whole pixels.
    bool axisAligned() const { return b == 0.f && c == 0.f && a > 0.f && d < 0.f; }
    bool operator==(const Affine&) const = default;
};

// One quad of a picture: a rectangle of local space showing a rectangle of the picture (picture
// pixels, y from the top).
struct DrawQuad {
    Rect local;
    Rect source;
};

struct DrawCommand {
    enum class Kind : std::uint8_t {
        Clip,    // later commands are clipped to `pixels` (frame pixels from the top left)
        NoClip,  // later commands are not clipped
        Fill,    // `local` filled with the colour
        Picture, // the quads of `texture`, tinted by the colour: a plain image, a 9-slice, a raw image
        Text,    // `text` laid out in `local`
        Sweep,   // the band of light over the picture just drawn (or over `local` without one)
    };
    Kind kind = Kind::Fill;
    Affine m;          // the node's mapping (every kind but the clips)
    Color color;       // the tint; its alpha is the graphic's own
    float alpha = 1.f; // the graphic's alpha times its groups' (CanvasGroup) alpha
    Rect local;        // Fill: the rectangle; Text: the node's rectangle; Sweep: the band's frame
    Rect pixels;       // Clip: whole pixels
    std::shared_ptr<Texture> texture; // Picture, Sweep (none: a plain rectangle's sweep)
    std::uint64_t textureVersion = 0; // the texture's pixels as they were listed
    std::weak_ptr<Texture> listed;    // the texture, once the list has let go of it
    // A vector picture's rendering width for the pixels it covers; 0 for its natural size.
    float pixelWidth = 0.f;
    int firstQuad = 0, quadCount = 0; // Picture, Sweep: in DrawList::quads()
    float position = 0.f;             // Sweep: the band's place, 0..1
    // Text: set at `pixelSize` (whole pixels of the size it is rendered at, `renderScale` pixels
    // a local unit), wrapped at `wrap` rendering pixels (0: not wrapped), placed by `align`
    // (fractions across and up the rectangle). `scale` is the node's own scale, which the
    // rendering matches in steps of a quarter octave (`stepped`).
    FontPtr font;
    bool bold = false;
    int pixelSize = 0;
    int wrap = 0;
    Vec2 align{0.f, 0.f};
    float lineSpacing = 1.f;
    float scale = 1.f, stepped = 1.f, renderScale = 1.f;
    int textIndex = -1; // in DrawList::text()
};

// Where one frame's list draws differently from the last one's, in frame pixels.
struct Damage {
    bool any = false; // anything at all
    Rect pixels;      // whole pixels holding every difference
};

class DrawList {
public:
    // Walks the world's tree into commands for a frame of `width` x `height` pixels (the design
    // canvas is 750 units across it); forCapture leaves the host's layers out (Node::hostLayer).
    // Memory of the last frame's list is reused.
    void build(World& world, int width, int height, bool forCapture = false);

    const std::vector<DrawCommand>& commands() const { return commands_; }
    const DrawQuad* quads(const DrawCommand& c) const { return quads_.data() + c.firstQuad; }
    const std::string& text(const DrawCommand& c) const { return texts_[static_cast<size_t>(c.textIndex)]; }
    // What differs from `previous`: the old and the new places of every command that changed,
    // within the clips they are drawn under; the whole frame where a change cannot be bounded
    // (a text, a clip, an order or a size that changed).
    Damage changedSince(const DrawList& previous) const;
    // Once the frame is drawn: the list keeps what it drew without keeping its textures alive
    // (what is no longer shown is forgotten by the renderers' caches).
    void letGoOfTextures();
    // The pixels a command can touch (every kind but the clips and texts), a pixel wider all
    // round for the rounding and filtering of its edges.
    Rect bounds(const DrawCommand& c) const;

    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    bool same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const;
    void addNode(Node& node, const UiNodeState& state);
    bool clip(const UiNodeState& state);
    void addImage(const Image& image, const Affine& m, float groupAlpha);
    void addRawImage(const RawImage& image, const Affine& m, float groupAlpha);
    void addText(const Text& text, const Affine& m, float groupAlpha);
    DrawCommand& add(DrawCommand::Kind kind, const Affine& m);

    std::vector<DrawCommand> commands_;
    std::vector<DrawQuad> quads_;
    std::vector<std::string> texts_; // the first textCount_ are this frame's; all keep their memory
    size_t textCount_ = 0;
    int width_ = 0, height_ = 0;
    float pixelsPerUnit_ = 1.f;
    bool clipped_ = false;
    Rect clip_;
};

} // namespace engine
