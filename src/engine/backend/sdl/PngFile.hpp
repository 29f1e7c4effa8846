// PngFile: writes a texture (a capture, typically) to a PNG file through SDL2_image.
#pragma once

#include <string>

namespace engine {

struct Texture;

class PngFile {
public:
    // False, with the reason in `why`, when the texture is empty or the file cannot be written.
    static bool save(const Texture& texture, const std::string& path, std::string* why = nullptr);
    // The PNG file's bytes in `out`, for a caller that opens the file itself.
    static bool encode(const Texture& texture, std::string& out, std::string* why = nullptr);
};

} // namespace engine
