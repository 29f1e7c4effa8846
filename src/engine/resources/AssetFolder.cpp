// AssetFolder: the override, the executable's folder and the install prefix, in that order.
#include "engine/resources/AssetFolder.hpp"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <filesystem>

#ifndef GAME_ASSETS_FROM_PROGRAM
// Tests candidate folders one after another until one is a directory, recording each in
// AssetLookup::tried whether or not it passes. The find() without arguments gathers the
// environment variable, the executable's folder and this macro, and hands them to the other
// find(), which makes the choice. report() later turns the recorded places into a message.
#define GAME_ASSETS_FROM_PROGRAM "../share/tile-puzzle/assets"
#endif

namespace engine {

namespace fs = std::filesystem;

std::string AssetLookup::report() const {
    // front() is valid here because find() records the override's place before it returns.
    std::string line = fromEnvironment ? "No assets folder at " + tried.front() + " (named by " +
                                             std::string(AssetFolder::kEnvironment) + ")"
                                       : "No assets folder found: looked in ";
    if (!fromEnvironment) {
        // Two places read "a and b", three would read "a, b and c".
        for (size_t i = 0; i < tried.size(); ++i)
            line += (i == 0 ? "" : i + 1 == tried.size() ? " and " : ", ") + tried[i];
        if (tried.empty())
            line += "no place (the program's own folder is unknown)";
        line += "; set " + std::string(AssetFolder::kEnvironment) + " to the game's assets folder";
    }
    return line;
}

AssetLookup AssetFolder::find(const char* override, const std::string& programFolder,
                              const std::string& installRelative) {
    AssetLookup lookup;
    std::error_code ec;
    auto look = [&](const fs::path& place) {
        // Resolves ".." by text alone: /opt/bin/../share/x becomes /opt/share/x.
        const fs::path clean = place.lexically_normal();
        lookup.tried.push_back(clean.string());
        // With ec passed, a file system error counts as "not a directory" instead of throwing.
        if (fs::is_directory(clean, ec)) {
            lookup.folder = clean.string();
            return true;
        }
        return false;
    };
    if (override && *override) {
        lookup.fromEnvironment = true;
        look(fs::absolute(override, ec));
        return lookup;
    }
    if (programFolder.empty())
        return lookup;
    const fs::path program(programFolder);
    if (look(program / "assets"))
        return lookup;
    // The result needs no check: on failure folder stays empty, so found() is false.
    look(program / installRelative);
    return lookup;
}

AssetLookup AssetFolder::find() {
    return find(std::getenv(kEnvironment), programFolder(), GAME_ASSETS_FROM_PROGRAM);
}

std::string AssetFolder::programFolder() {
    // Read from the system (/proc/self/exe on Linux), not from argv[0], which a launcher may set
    // to anything.
    char* base = SDL_GetBasePath();
    if (!base)
        return {};
    std::string folder(base);
    SDL_free(base);
    return folder;
}

} // namespace engine
