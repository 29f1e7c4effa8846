// AssetFolder: where the running program's assets are, whatever folder it was started from.
#pragma once

#include <string>
#include <vector>

namespace engine {

// The places looked at, in order: the folder GAME_ASSETS_DIR names (when it is set, nothing
// else); "assets" beside the executable (the build tree links one there, a portable unpacked
// copy keeps one there); the install prefix's data folder, found from the executable's own
// folder (<prefix>/bin/../share/<name>/assets), so an installed copy works under any prefix.
// The working folder is never looked at: a program started from a file manager or a desktop
// menu has no meaningful one.
struct AssetLookup {
    std::string folder;             // the assets folder, empty when none was found
    std::vector<std::string> tried; // every place looked at, in order
    bool fromEnvironment = false;   // GAME_ASSETS_DIR chose the place

    bool found() const { return !folder.empty(); }
    // One line naming where it looked, for when nothing was found.
    std::string report() const;
};

class AssetFolder {
public:
    static constexpr const char* kEnvironment = "GAME_ASSETS_DIR";

    // `override` is GAME_ASSETS_DIR's value (null or empty when unset), `programFolder` the
    // folder of the executable (empty when unknown), `installRelative` the data folder relative
    // to the executable's folder.
    static AssetLookup find(const char* override, const std::string& programFolder,
                            const std::string& installRelative);
    // The same for the running program.
    static AssetLookup find();
    // The folder of the running executable, empty when the system cannot say.
    static std::string programFolder();
};

} // namespace engine
