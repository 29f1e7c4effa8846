// DesktopShare: what "share" means on a desktop: the picture is saved as a PNG in the player's
// pictures folder (XDG_PICTURES_DIR from the environment or from the user-dirs file), or in the
// data folder when there is none.
#pragma once

#include <string>

namespace engine {
struct Texture;
}

class DesktopShare {
public:
    // Names tried in one second before giving up ("...-2.png", "...-3.png", ...).
    static constexpr int kMaxNamesTried = 100;

    // The folder pictures go to: $XDG_PICTURES_DIR, else XDG_PICTURES_DIR in
    // ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs, else `dataFolder`. Relative paths in
    // either are ignored.
    static std::string picturesFolder(const std::string& dataFolder);

    // Saves `picture` under a new file name in `folder` (made if missing): the file is created by
    // this call, never one that was there (nor where a link there points). The file's path, or
    // empty with the reason in `why`.
    static std::string save(const engine::Texture& picture, const std::string& folder, std::string* why);

    // A short buzz of the device where it has one (a phone's browser); a desktop has none.
    static void vibrate(int milliseconds);
};
