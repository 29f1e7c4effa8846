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

// Callers append "/cache" or "/tilestudio/tilepuzzle" to the result, so "/data//" becomes "/data";
// the size check keeps a lone "/" from turning into an empty path, which would read as no folder.
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Where SDL puts the per-user folder on this system, for when SDL cannot make it.
std::string perUserFolderName() {
    std::string base;
    // A relative XDG_DATA_HOME is passed over, as the XDG convention asks, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    return base.empty() ? std::string() : withoutTrailingSeparator(base) + "/tilestudio/tilepuzzle";
}

} // namespace

// Names the folder even when it could not be made: Prefs::defaultPath() turns here after
// defaultDataFolder() returns empty, so the store still has a path to try again later.
std::string dataFolderName() {
    if (const char* env = std::getenv("GAME_DATA_DIR"); env && *env)
        return withoutTrailingSeparator(env);
    if (char* pref = SDL_GetPrefPath("tilestudio", "tilepuzzle")) {
        std::string folder = withoutTrailingSeparator(pref);
        // SDL hands over ownership of the string, so it is freed once copied.
        SDL_free(pref);
        return folder;
    }
    return perUserFolderName();
}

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
    // The error_code overload reports failure without throwing; a folder that already exists is no
    // error.
    fs::create_directories(folder, ec);
    if (ec) {
        Log::error("Cannot create the data folder " + folder + ": " + ec.message());
        return {};
    }
    return folder;
}

// Only builds the name and creates nothing; empty when no variable gives a usable base.
std::string defaultCacheFolder() {
    if (const char* env = std::getenv("GAME_DATA_DIR"); env && *env)
        return withoutTrailingSeparator(env) + "/cache";
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return withoutTrailingSeparator(xdg) + "/tilepuzzle";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return withoutTrailingSeparator(home) + "/.cache/tilepuzzle";
    return {};
}

} // namespace engine
