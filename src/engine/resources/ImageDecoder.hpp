// ImageDecoder: turns PNG and SVG file contents into RGBA32 textures (SDL2_image, no window needed),
// and keeps SVG renderings between starts where asked.
#pragma once

#include "engine/core/Assets.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Decoding is serialised behind one lock, so the background scene loader and the main thread can
// both decode; the returned textures are plain data and belong to the caller.
class ImageDecoder {
public:
    // A raster image (PNG, or anything else SDL2_image reads) at its own size. Null and a reason
    // when the bytes are not an image.
    static std::shared_ptr<Texture> decode(std::string_view bytes, std::string* why = nullptr);
    // A vector image: the texture keeps the source and the image's natural size (its width and
    // height attributes, or its view box), and no pixels: a renderer rasterises the source at the
    // size it draws it at (rasterizeSvg).
    static std::shared_ptr<Texture> decodeSvg(std::string source, std::string* why = nullptr);
    // Renders an SVG source again at another size, for drawing crisply at the size it is shown at.
    // A width or height of 0 keeps the aspect ratio from the other one.
    static std::shared_ptr<Texture> rasterizeSvg(std::string_view source, int width, int height,
                                                 std::string* why = nullptr);
    // Keeps SVG renderings in a folder between starts (the player's cache folder), so that a
    // picture drawn at the same size as last time is read instead of rasterised again: the
    // loading screen's art is on the first frame without rasterising. Each file is named by the
    // document's contents, its length, the size asked for and the rasteriser's version; the folder
    // is kept under a few megabytes, the renderings least recently used going first. An empty
    // folder (the default) keeps nothing.
    static void keepRenderingsIn(std::string folder);
};

} // namespace engine
