// TestAssets: the temporary game folder of the board and flow fixtures.
#include "support/TestAssets.hpp"

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

// Builds a game folder that is unique to this process and call, then links the shipped subfolders
// into it, so that files added beside the links stay out of the shipped folder.
TestAssets makeTestAssets(const std::string& prefix, const fs::path& sourceAssets) {
    static int counter = 0;
    TestAssets made;
    made.base = fs::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process may have had the same id; its leftover links would make
    // create_directory_symlink throw.
    fs::remove_all(made.base);
    fs::create_directories(made.base / "assets");
    const char* real = std::getenv("GAME_ASSETS_DIR");
    made.shipped = real ? fs::path(real) : sourceAssets;
    for (const char* dir : {"prefabs", "sprites", "materials", "fonts", "scenes", "sounds"})
        if (fs::exists(made.shipped / dir))
            fs::create_directory_symlink(made.shipped / dir, made.base / "assets" / dir);
    return made;
}

} // namespace testsupport
