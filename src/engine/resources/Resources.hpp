// Resources: text, images, sliced sheets, fonts, clips, materials and templates by path without
// extension, from the assets folder.
#pragma once

#include "engine/core/Assets.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// Paths are resource names: "LevelData/tiles", "sprites/cell", "prefabs/TileItem". Every result is
// cached by its name, so two loads give the same handle. A missing resource yields nullopt or an
// empty handle and logs its path once. Names that are absolute or have a ".." part are refused the
// same way, so a name can never reach outside the assets folder.
class Resources {
public:
    // The assets folder; without a call, the one AssetFolder finds for the running program.
    // Setting it empties the caches (see ResourceStore::setRoot).
    static void setRoot(std::string folder);
    static std::string root();
    static bool isValidName(std::string_view path);

    // .txt .json .bytes, or no extension; a UTF-8 byte order mark is dropped.
    static std::optional<std::string> loadText(std::string_view path);
    // .png, or .svg (kept as source text too, so it can be drawn again at any size).
    static SpritePtr loadSprite(std::string_view path);
    // The sprites of a sliced sheet in reading order (rows from the top, left to right), as cut by
    // "<path>.sheet.json" (see SheetLayout); an image without one is a sheet of one sprite.
    static std::vector<SpritePtr> loadSheet(std::string_view path);
    // The same for a picture the screen shows at `shown` pixels, or a sheet of equal cells each
    // shown at `cellShown`: a picture drawn larger than that (for the largest phone) is decoded
    // once and reduced to it, so that it costs and draws only the pixels the screen shows.
    static SpritePtr loadSprite(std::string_view path, Vec2 shown);
    static std::vector<SpritePtr> loadSheet(std::string_view path, Vec2 cellShown);
    static FontPtr loadFont(std::string_view path);      // .ttf .otf
    static AudioClipPtr loadClip(std::string_view path); // .ogg .wav
    // "<path>.mat.json": {"shader": "...", "floats": {"_Name": 0.5}}; one shared material per path.
    static MaterialPtr loadMaterial(std::string_view path);
    // A template (prefab) tree from assets/<path>.json; owned by the cache, never in the world.
    // Copy it with Node::instantiate. Main thread only.
    static const Node* loadTemplate(std::string_view path);
    static void clearCache();
};

} // namespace engine
