// ImageDecoder: SDL2_image surfaces converted to tightly packed RGBA32 rows; SVG renderings kept
// in a folder between starts.
#include "engine/resources/ImageDecoder.hpp"

#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A rendering file: this header, then the rows of RGBA32 pixels; or, for a picture whose every row
// is one colour (a background gradient the size of the screen), one pixel a row.
struct RenderingHeader {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t sourceHash;
    std::uint32_t rowsOfOneColour; // 1: one pixel a row follows
    std::uint32_t unused;
};
constexpr char kRenderingMagic[8] = {'T', 'P', 'S', 'V', 'G', 'R', 'G', '2'};
constexpr std::uintmax_t kRenderingsMaxBytes = 24u << 20;
constexpr std::uint32_t kRenderingMaxSide = 16384;

std::string& renderingsFolder() {
    static std::string folder;
    return folder;
}

std::uint64_t hashOf(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The rendering's file: the document's hash and length, the size asked for (0 for "from the
// other side"), and the version of the library that rasterises, whose pixels a file holds. A
// ".size" file holds the header only: the natural size of a document known to draw.
fs::path renderingPath(std::string_view source, int width, int height, const char* kind = "rgba") {
    const SDL_version* v = IMG_Linked_Version();
    char name[112];
    std::snprintf(name, sizeof name, "%016llx-%zu-%dx%d-%d.%d.%d.%s",
                  static_cast<unsigned long long>(hashOf(source)), source.size(), width, height, v->major,
                  v->minor, v->patch, kind);
    return fs::path(renderingsFolder()) / name;
}

bool headerFits(const RenderingHeader& header, std::string_view source) {
    return std::memcmp(header.magic, kRenderingMagic, sizeof kRenderingMagic) == 0 &&
           header.sourceHash == hashOf(source) && header.width > 0 && header.height > 0 &&
           header.width <= kRenderingMaxSide && header.height <= kRenderingMaxSide &&
           header.rowsOfOneColour <= 1;
}

// The bytes of pixels that follow a header.
std::uintmax_t storedBytes(const RenderingHeader& header) {
    return std::uintmax_t{header.rowsOfOneColour ? 1 : header.width} * header.height * 4;
}

bool rowsOfOneColour(const Texture& texture) {
    const size_t row = static_cast<size_t>(texture.width) * 4;
    for (size_t y = 0; y < static_cast<size_t>(texture.height); ++y) {
        const std::uint8_t* p = texture.pixels.data() + y * row;
        for (size_t x = 4; x < row; x += 4)
            if (std::memcmp(p, p + x, 4) != 0)
                return false;
    }
    return true;
}

RenderingHeader headerOf(std::string_view source, const Texture& texture) {
    RenderingHeader header{};
    std::memcpy(header.magic, kRenderingMagic, sizeof kRenderingMagic);
    header.width = static_cast<std::uint32_t>(texture.width);
    header.height = static_cast<std::uint32_t>(texture.height);
    header.sourceHash = hashOf(source);
    return header;
}

// A kept rendering (with withPixels false, a natural size with no pixels), or null when there is
// none or it is not whole (a damaged file goes).
std::shared_ptr<Texture> readRendering(std::string_view source, int width, int height,
                                       bool withPixels = true) {
    if (renderingsFolder().empty())
        return nullptr;
    const fs::path path = renderingPath(source, width, height, withPixels ? "rgba" : "size");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    RenderingHeader header{};
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    const bool fits = in && headerFits(header, source) && !ec &&
                      size == sizeof header + (withPixels ? storedBytes(header) : 0);
    auto texture = std::make_shared<Texture>();
    if (fits) {
        texture->width = static_cast<int>(header.width);
        texture->height = static_cast<int>(header.height);
    }
    if (fits && withPixels) {
        texture->pixels.resize(static_cast<size_t>(header.width) * header.height * 4);
        std::uint8_t* rows = texture->pixels.data();
        if (header.rowsOfOneColour) {
            // One colour a row, each spread over its row.
            std::vector<std::uint8_t> column(static_cast<size_t>(storedBytes(header)));
            in.read(reinterpret_cast<char*>(column.data()), static_cast<std::streamsize>(column.size()));
            for (size_t y = 0; y < header.height; ++y) {
                std::uint8_t* row = rows + y * header.width * 4;
                for (size_t x = 0; x < header.width; ++x)
                    std::memcpy(row + x * 4, column.data() + y * 4, 4);
            }
        } else {
            in.read(reinterpret_cast<char*>(rows), static_cast<std::streamsize>(texture->pixels.size()));
        }
    }
    if (!fits || !in) {
        in.close();
        fs::remove(path, ec);
        return nullptr;
    }
    // Used now: the last to go when the folder is trimmed.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    texture->format = Texture::Format::RGBA32;
    texture->version = 1;
    return texture;
}

// Removes the least recently used renderings while the folder holds more than its share.
void trimRenderings() {
    struct Kept {
        fs::path path;
        fs::file_time_type used;
        std::uintmax_t bytes;
    };
    std::vector<Kept> kept;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(renderingsFolder(), ec)) {
        const fs::path ext = entry.path().extension();
        if ((ext != ".rgba" && ext != ".size") || !entry.is_regular_file(ec))
            continue;
        Kept k{entry.path(), entry.last_write_time(ec), entry.file_size(ec)};
        if (ec)
            continue;
        total += k.bytes;
        kept.push_back(std::move(k));
    }
    if (total <= kRenderingsMaxBytes)
        return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
        if (total <= kRenderingsMaxBytes * 3 / 4)
            break;
        if (fs::remove(k.path, ec))
            total -= k.bytes;
    }
}

// Writes a rendering (or with withPixels false its size only) beside the others, whole or not at
// all: a file of its own renamed into place, so another start of the game reading it sees the
// old file or the new one.
void keepRendering(std::string_view source, int width, int height, const Texture& texture,
                   bool withPixels = true) {
    if (renderingsFolder().empty() || texture.format != Texture::Format::RGBA32 || texture.width <= 0 ||
        texture.height <= 0 ||
        (withPixels && texture.pixels.size() != size_t(texture.width) * texture.height * 4))
        return;
    static std::atomic<unsigned> written{0};
    std::error_code ec;
    fs::create_directories(renderingsFolder(), ec);
    const fs::path path = renderingPath(source, width, height, withPixels ? "rgba" : "size");
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d-%u.part", static_cast<int>(::getpid()), written++);
    fs::path part = path;
    part += suffix;
    RenderingHeader header = headerOf(source, texture);
    header.rowsOfOneColour = withPixels && rowsOfOneColour(texture) ? 1 : 0;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        if (withPixels && header.rowsOfOneColour) {
            const size_t row = static_cast<size_t>(texture.width) * 4;
            for (size_t y = 0; y < static_cast<size_t>(texture.height); ++y)
                out.write(reinterpret_cast<const char*>(texture.pixels.data() + y * row), 4);
        } else if (withPixels) {
            out.write(reinterpret_cast<const char*>(texture.pixels.data()),
                      static_cast<std::streamsize>(texture.pixels.size()));
        }
        out.close();
        if (!out) {
            fs::remove(part, ec);
            return;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        return;
    }
    trimRenderings();
}

// From this size a decode gives the heap's free pages back once its surfaces are freed.
constexpr size_t kLargeDecodeBytes = 256 * 1024;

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
    // A picture of megabytes leaves two surfaces of its size free in the heap: their pages go
    // back now, not whenever the next trim happens to come.
    if (texture->pixels.size() >= kLargeDecodeBytes)
        releaseFreeMemory();
    texture->version = 1;
    return texture;
}

bool looksLikeSvg(std::string_view source) {
    return source.find("<svg") != std::string_view::npos;
}

// One rendering by SDL2_image, whole (null and why when the document does not draw).
std::shared_ptr<Texture> rasterize(std::string_view source, int width, int height, std::string* why) {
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
    if (auto kept = readRendering(source, width, height))
        return kept;
    auto texture = rasterize(source, width, height, why);
    if (texture)
        keepRendering(source, width, height, *texture);
    return texture;
}

void ImageDecoder::keepRenderingsIn(std::string folder) {
    renderingsFolder() = std::move(folder);
}

std::shared_ptr<Texture> ImageDecoder::decodeSvg(std::string source, std::string* why) {
    // Rendered once to learn the natural size and that the document draws (or that size read from
    // an earlier start); a renderer renders it again at the size it is drawn at, so the pixels
    // are not kept.
    if (!looksLikeSvg(source)) {
        setWhy(why, "not an SVG document");
        return nullptr;
    }
    auto texture = readRendering(source, 0, 0, false);
    if (!texture) {
        texture = rasterize(source, 0, 0, why);
        if (texture)
            keepRendering(source, 0, 0, *texture, false);
    }
    if (texture) {
        texture->svgSource = std::move(source);
        std::vector<std::uint8_t>().swap(texture->pixels);
    }
    return texture;
}

} // namespace engine
