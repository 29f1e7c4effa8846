// ImageDecoder: SDL2_image surfaces converted to tightly packed RGBA32 rows.
#include "engine/resources/ImageDecoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

namespace engine {

namespace {

std::mutex& decodeMutex() {
    static std::mutex m;
    return m;
}

void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

void setWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

// Copies a surface into a texture as RGBA32 (byte order R, G, B, A whatever the machine's
// endianness) and frees the surface.
std::shared_ptr<Texture> toTexture(SDL_Surface* surface, std::string* why) {
    if (!surface) {
        setWhy(why, std::string("not a readable image (") + IMG_GetError() + ")");
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        setWhy(why, std::string("cannot convert the image to RGBA (") + SDL_GetError() + ")");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = rgba->w;
    texture->height = rgba->h;
    texture->format = Texture::Format::RGBA32;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    texture->pixels.resize(rowBytes * static_cast<size_t>(rgba->h));
    if (SDL_MUSTLOCK(rgba))
        SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(texture->pixels.data() + rowBytes * static_cast<size_t>(y),
                    src + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    if (SDL_MUSTLOCK(rgba))
        SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    texture->version = 1;
    return texture;
}

bool looksLikeSvg(std::string_view source) {
    return source.find("<svg") != std::string_view::npos;
}

} // namespace

std::shared_ptr<Texture> ImageDecoder::decode(std::string_view bytes, std::string* why) {
    if (bytes.empty()) {
        setWhy(why, "empty file");
        return nullptr;
    }
    initOnce();
    std::lock_guard lock(decodeMutex());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        setWhy(why, SDL_GetError());
        return nullptr;
    }
    return toTexture(IMG_Load_RW(rw, 1), why);
}

std::shared_ptr<Texture> ImageDecoder::rasterizeSvg(std::string_view source, int width, int height,
                                                    std::string* why) {
    if (!looksLikeSvg(source)) {
        setWhy(why, "not an SVG document");
        return nullptr;
    }
    if (width < 0 || height < 0) {
        setWhy(why, "negative size");
        return nullptr;
    }
    initOnce();
    std::lock_guard lock(decodeMutex());
    SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
    if (!rw) {
        setWhy(why, SDL_GetError());
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (surface && (surface->w <= 0 || surface->h <= 0)) {
        SDL_FreeSurface(surface);
        setWhy(why, "the SVG has no size");
        return nullptr;
    }
    return toTexture(surface, why);
}

std::shared_ptr<Texture> ImageDecoder::decodeSvg(std::string source, std::string* why) {
    // Rendered once to learn the natural size and that the document draws; a renderer renders it
    // again at the size it is drawn at, so the pixels are not kept.
    auto texture = rasterizeSvg(source, 0, 0, why);
    if (texture) {
        texture->svgSource = std::move(source);
        std::vector<std::uint8_t>().swap(texture->pixels);
    }
    return texture;
}

} // namespace engine
