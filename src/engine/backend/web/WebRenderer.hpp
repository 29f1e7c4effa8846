// WebRenderer: draws the world's draw list on the page's canvas, translated into the numbers
// canvas.js carries out on the canvas in one call.
#pragma once

#include "engine/core/ScreenFrame.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/DrawList.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
struct Texture;

// Carries out the DrawList the desktop renderer carries out: images plain and nine-sliced
// (tinted by their colour), raw images, texts in the game's fonts, group alpha, rotation and
// scale through the canvas transform, clips, and the light sweep as a gradient laid over an
// image's own shape. Pictures the page is still decoding are left out of a frame, and the
// renderer asks for another frame until they are in.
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
    const DrawList& drawList() const { return list_; }

    Color clearColor{0.f, 0.f, 0.f, 1.f};

private:
    void execute(const DrawCommand& c);
    // `m` is the command's mapping moved to the frame's place on the canvas.
    void drawPicture(const DrawCommand& c, const Affine& m);
    void drawText(const DrawCommand& c, const Affine& m);
    void drawSweep(const DrawCommand& c, const Affine& m);
    // The page's number for a texture's picture: its own, or its pixels handed over once.
    int picture(const std::shared_ptr<Texture>& texture);
    void push(std::initializer_list<float> values);
    void pushTransform(const Affine& m, const Rect& local);

    Fonts fonts_;
    DrawList list_;
    int lastPicture_ = 0; // the page's picture the last Picture command drew, for its sweep
    std::vector<float> commands_list_;
    std::string strings_;                 // texts the commands refer to, by offset and length
    int width_ = 0, height_ = 0;          // the frame
    float offsetX_ = 0.f, offsetY_ = 0.f; // the frame on the canvas, from its top left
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
