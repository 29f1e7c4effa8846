// WebRenderer: draws the world's UI tree on the page's canvas. The tree walk happens here; the
// drawing itself is a list of commands that canvas.js carries out on the canvas in one call.
#pragma once

#include "engine/core/ScreenFrame.hpp"
#include "engine/core/Types.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Node;
class Image;
class RawImage;
class Text;
struct Texture;
struct UiNodeState;

// Draws what the desktop renderer draws, in the same order and at the same places: images plain
// and nine-sliced (tinted by their colour), raw images, texts in the game's fonts, group alpha,
// rotation and scale through the canvas transform, rectangle masks as clips, and the light sweep
// as a gradient laid over an image's own shape. Vector pictures are drawn at the size they are
// seen at. Pictures the page is still decoding are left out of a frame, and the renderer asks
// for another frame until they are in.
class WebRenderer {
public:
    struct Fonts {
        std::string regular; // files used when a text names no font
        std::string bold;
    };

    explicit WebRenderer(Fonts fonts);
    ~WebRenderer();
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    // Clears the canvas and draws a whole frame into the game's frame on it; the sides of a
    // frame narrower than the canvas are the clear colour.
    // forCapture leaves the host's layers out (Node::hostLayer).
    void draw(World& world, const ScreenFrame& frame, bool forCapture = false);
    // Something could not be drawn yet (a picture still decoding): worth another frame.
    bool wantsRedraw() const { return wantsRedraw_; }
    long commandsLastFrame() const { return commands_; }

    Color clearColor{0.f, 0.f, 0.f, 1.f};

    struct Affine; // a node's local-to-canvas mapping

private:
    void drawNode(Node& node, const UiNodeState& state);
    bool clip(const UiNodeState& state);
    void drawImage(const Image& image, const Affine& m, float alpha);
    void drawRawImage(const RawImage& image, const Affine& m, float alpha);
    void drawText(const Text& text, const Affine& m, float alpha);
    void drawSweep(const Image& image, const Affine& m, float alpha, int picture, float pixelWidth);
    // The page's number for a texture's picture: its own, or its pixels handed over once.
    int picture(const std::shared_ptr<Texture>& texture);
    void push(std::initializer_list<float> values);
    void pushTransform(const Affine& m, const Rect& local);

    Fonts fonts_;
    std::vector<float> commands_list_;
    std::string strings_;                 // texts the commands refer to, by offset and length
    int width_ = 0, height_ = 0;          // the frame
    float offsetX_ = 0.f, offsetY_ = 0.f; // the frame on the canvas, from its top left
    float pixelsPerUnit_ = 1.f;
    bool clipped_ = false;
    Rect clip_;
    bool wantsRedraw_ = false;
    long commands_ = 0;
    struct Uploaded {
        std::weak_ptr<Texture> texture;
        std::uint64_t version = 0;
        int picture = 0;
    };
    std::map<const Texture*, Uploaded> uploaded_;
};

} // namespace engine
