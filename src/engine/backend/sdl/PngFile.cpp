// PngFile: a surface over the texture's rows, saved with IMG_SavePNG to a file or a string.
#include "engine/backend/sdl/PngFile.hpp"

#include "engine/core/Assets.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

namespace {

// A surface over the texture's rows (no copy); null with the reason in `why`.
SDL_Surface* surfaceOf(const Texture& texture, std::string* why) {
    const int bpp = texture.bytesPerPixel();
    // The store must hold every row in full: a 2 by 2 RGB picture needs 12 bytes. The cast to
    // size_t comes first, so that the product is not computed in int.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() < static_cast<size_t>(texture.width) * texture.height * bpp) {
        if (why)
            *why = "the picture is empty";
        return nullptr;
    }
    // SDL takes a non-const pointer, hence the cast. The surface borrows the pixels, so the
    // texture must outlive it, and the row length of width * bpp means rows without padding.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(texture.pixels.data()), texture.width, texture.height, bpp * 8,
        texture.width * bpp,
        texture.format == Texture::Format::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!surface && why)
        *why = SDL_GetError();
    return surface;
}

// An SDL stream that appends what is written to a string.
size_t appendTo(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(stream->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    // SDL expects the number of items written, not of bytes; a smaller number would signal a
    // failed write.
    return count;
}

} // namespace

bool PngFile::save(const Texture& texture, const std::string& path, std::string* why) {
    SDL_Surface* surface = surfaceOf(texture, why);
    if (!surface)
        return false;
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok && why)
        *why = IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

bool PngFile::encode(const Texture& texture, std::string& out, std::string* why) {
    // Cleared before the first check, so that `out` is empty after every return of false.
    out.clear();
    SDL_Surface* surface = surfaceOf(texture, why);
    if (!surface)
        return false;
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        if (why)
            *why = SDL_GetError();
        SDL_FreeSurface(surface);
        return false;
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    // The stream can only be written, front to back: size and seek report failure, and read gives
    // nothing.
    stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
    stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = appendTo;
    stream->close = [](SDL_RWops* self) {
        SDL_FreeRW(self);
        return 0;
    };
    // appendTo() finds its target here. The string has to stay in place only until the save below
    // returns.
    stream->hidden.unknown.data1 = &out;
    // The 1 hands the stream over: SDL_image closes it, which runs the close function above and
    // frees it.
    const bool ok = IMG_SavePNG_RW(surface, stream, 1) == 0;
    if (!ok) {
        if (why)
            *why = IMG_GetError();
        // Drops the bytes written before the failure.
        out.clear();
    }
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
