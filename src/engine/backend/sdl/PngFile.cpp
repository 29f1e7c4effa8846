// PngFile: a surface over the texture's rows, saved with IMG_SavePNG.
#include "engine/backend/sdl/PngFile.hpp"

#include "engine/core/Assets.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

bool PngFile::save(const Texture& texture, const std::string& path, std::string* why) {
    const int bpp = texture.bytesPerPixel();
    // The cast comes first so that the whole product is computed in size_t and not in int.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() < static_cast<size_t>(texture.width) * texture.height * bpp) {
        if (why)
            *why = "the picture is empty";
        return false;
    }
    // The surface borrows the texture's tightly packed rows without copying them, so the texture
    // must outlive it; the const_cast is there because SDL takes a mutable pointer, while saving
    // only reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(texture.pixels.data()), texture.width, texture.height, bpp * 8,
        texture.width * bpp,
        texture.format == Texture::Format::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        if (why)
            *why = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok && why)
        *why = IMG_GetError();
    // This frees the surface alone; the pixels still belong to the texture.
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
