// DataFolder: GAME_DATA_DIR first, then SDL's per-user preference folder.
#include "engine/platform/DataFolder.hpp"

#include "engine/core/Log.hpp"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string defaultDataFolder() {
    std::string folder;
    if (const char* env = std::getenv("GAME_DATA_DIR"); env && *env) {
        folder = withoutTrailingSeparator(env);
    } else {
        // Works without SDL_Init; SDL creates the folder itself.
        if (char* pref = SDL_GetPrefPath("tilestudio", "tilepuzzle")) {
            folder = withoutTrailingSeparator(pref);
            SDL_free(pref);
        } else {
            Log::error(std::string("No folder for the player's data: ") + SDL_GetError());
            return {};
        }
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::error("Cannot create the data folder " + folder + ": " + ec.message());
        return {};
    }
    return folder;
}

} // namespace engine
