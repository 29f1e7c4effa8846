// DesktopShare in the browser: the picture goes to the phone's share sheet as a PNG where the browser
// has one that takes files, else to the player as a PNG download; the buzz is the browser's.
#include "app/DesktopShare.hpp"

#include "engine/core/Assets.hpp"

#include <emscripten.h>

#include <string>

namespace {
// The page makes the PNG and shares or downloads it (canvas.js).
EM_JS(void, web_share_download,
      (const unsigned char* pixels, int width, int height, int bytesPerPixel, const char* name), {
          Module.gameImages.download(HEAPU8.subarray(pixels, pixels + width * height * bytesPerPixel), width,
                                     height, bytesPerPixel, UTF8ToString(name));
      });
EM_JS(void, web_vibrate, (int milliseconds), {
    if (navigator.vibrate)
        navigator.vibrate(milliseconds);
});
} // namespace

void DesktopShare::vibrate(int milliseconds) {
    web_vibrate(milliseconds);
}

std::string DesktopShare::picturesFolder(const std::string& dataFolder) {
    return dataFolder;
}

std::string DesktopShare::save(const engine::Texture& picture, const std::string&, std::string* why) {
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * picture.bytesPerPixel();
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() < bytes) {
        if (why)
            *why = "the picture has no pixels";
        return {};
    }
    static int count = 0;
    const std::string name = "tile-puzzle-" + std::to_string(++count) + ".png";
    web_share_download(picture.pixels.data(), picture.width, picture.height, picture.bytesPerPixel(),
                       name.c_str());
    return name;
}
