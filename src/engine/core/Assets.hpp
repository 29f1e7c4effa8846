// Asset handles shared by drawing, resources and audio: textures, sprites, fonts, clips, materials.
#pragma once

#include "engine/core/Types.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Pixels in memory. A texture loaded from an SVG keeps its source instead, so that a renderer
// rasterises it at the size it is drawn at; `pixels` is then empty (or, for a texture made in
// code, a rendering at natural size).
struct Texture {
    enum class Format { RGBA32, RGB24 };

    std::string path; // resource path, empty for textures made at run time
    int width = 0;
    int height = 0;
    Format format = Format::RGBA32;
    std::vector<std::uint8_t> pixels; // rows from the top, tightly packed
    std::string svgSource;            // non-empty for vector images
    std::uint64_t version = 0;        // bumped whenever pixels change, so caches can refresh
    // An image the platform decoded and keeps itself (the browser's), 0 for none: `pixels` is
    // then empty and the renderer draws the platform's copy.
    int platformImage = 0;

    int bytesPerPixel() const { return format == Format::RGBA32 ? 4 : 3; }
    bool isVector() const { return !svgSource.empty(); }

    // A new texture of this one's path and format at `w` x `h`, its pixels zeroed for the caller
    // to fill (a crop or a reduction of this one).
    std::shared_ptr<Texture> blankAt(int w, int h) const {
        auto out = std::make_shared<Texture>();
        out->path = path;
        out->width = w;
        out->height = h;
        out->format = format;
        out->version = 1;
        out->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) *
                           static_cast<size_t>(bytesPerPixel()));
        return out;
    }
};

// A rectangle of a texture, in texture pixels with y from the top.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;
    float pixelsPerUnit = 1.f; // design units are pixels of the 750-wide canvas

    Vec2 size() const { return {rect.width, rect.height}; }
};
using SpritePtr = std::shared_ptr<const Sprite>;

struct Font {
    std::string path;     // resource path
    std::string filePath; // resolved file on disk
    bool bold = false;
};
using FontPtr = std::shared_ptr<const Font>;

struct AudioClip {
    std::string path;     // resource path
    std::string filePath; // resolved file on disk
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A material carries a shader name and named floats that effects animate; images that share
// one material share its values.
struct Material {
    std::string shader;
    std::map<std::string, float, std::less<>> floats;

    float getFloat(const std::string& name, float fallback = 0.f) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
    void setFloat(const std::string& name, float value) { floats[name] = value; }
    bool hasFloat(const std::string& name) const { return floats.count(name) != 0; }
};
using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
