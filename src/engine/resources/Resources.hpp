// Resources: text, images, sliced sheets, fonts, clips and templates by path without extension,
// from the assets folder.
#pragma once

#include "engine/core/Assets.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

class Resources {
public:
    // The assets folder; found next to the program or through GAME_ASSETS at start-up.
    static void setRoot(std::string folder);
    static const std::string& root();

    // A missing resource logs its path and yields nullopt / an empty handle.
    static std::optional<std::string> loadText(std::string_view path);        // .txt .json .bytes, or no extension
    static SpritePtr loadSprite(std::string_view path);                       // .png or .svg
    // The sprites of a sliced sheet in reading order (rows from the top, left to right).
    static std::vector<SpritePtr> loadSheet(std::string_view path);
    static FontPtr loadFont(std::string_view path);                           // .ttf .otf
    static AudioClipPtr loadClip(std::string_view path);                      // .ogg .wav
    // A template (prefab) tree from assets/<path>.json; owned by the cache, never in the world.
    static const Node* loadTemplate(std::string_view path);
    static void clearCache();
};

} // namespace engine
