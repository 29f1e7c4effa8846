// ImageDecoder in the browser: the page decodes PNG and SVG files itself and keeps the pictures;
// a texture carries the size and the page's number for its picture, and no pixels.
#include "engine/resources/ImageDecoder.hpp"

#include <emscripten.h>

namespace engine {

namespace {

// Returns the picture's number, or 0 and the reason in `why` (a malloc'd text); `size` receives
// the width and height. `width`/`height` above 0 ask for an SVG at that size.
EM_JS(int, web_image_create,
      (const char* bytes, int length, int vector, int width, int height, int* size, char** why), {
          const r =
              Module.gameImages.create(HEAPU8.subarray(bytes, bytes + length), vector != 0, width, height);
          if (r.error) {
              const n = lengthBytesUTF8(r.error) + 1;
              const p = _malloc(n);
              stringToUTF8(r.error, p, n);
              HEAP32[why >> 2] = p;
              return 0;
          }
          HEAP32[size >> 2] = r.width;
          HEAP32[(size >> 2) + 1] = r.height;
          return r.id;
      });

EM_JS(void, web_image_release, (int id), { Module.gameImages.release(id); });

void setWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

std::shared_ptr<Texture> create(std::string_view bytes, bool vector, int width, int height,
                                std::string* why) {
    if (bytes.empty()) {
        setWhy(why, "empty file");
        return nullptr;
    }
    int size[2] = {0, 0};
    char* reason = nullptr;
    const int id = web_image_create(bytes.data(), static_cast<int>(bytes.size()), vector ? 1 : 0, width,
                                    height, size, &reason);
    if (!id) {
        setWhy(why, reason ? reason : "not a readable image");
        std::free(reason);
        return nullptr;
    }
    // The page's picture goes when the last texture that shows it does.
    auto texture = std::shared_ptr<Texture>(new Texture, [](Texture* t) {
        web_image_release(t->platformImage);
        delete t;
    });
    texture->platformImage = id;
    texture->width = size[0];
    texture->height = size[1];
    texture->format = Texture::Format::RGBA32;
    texture->version = 1;
    return texture;
}

} // namespace

std::shared_ptr<Texture> ImageDecoder::decode(std::string_view bytes, std::string* why) {
    return create(bytes, false, 0, 0, why);
}

std::shared_ptr<Texture> ImageDecoder::rasterizeSvg(std::string_view source, int width, int height,
                                                    std::string* why) {
    if (source.find("<svg") == std::string_view::npos) {
        setWhy(why, "not an SVG document");
        return nullptr;
    }
    if (width < 0 || height < 0) {
        setWhy(why, "negative size");
        return nullptr;
    }
    return create(source, true, width, height, why);
}

std::shared_ptr<Texture> ImageDecoder::decodeSvg(std::string source, std::string* why) {
    auto texture = rasterizeSvg(source, 0, 0, why);
    if (texture)
        texture->svgSource = std::move(source);
    return texture;
}

} // namespace engine
