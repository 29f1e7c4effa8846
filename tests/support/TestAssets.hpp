// TestAssets: a fresh temporary folder whose assets/ links the shipped scenes, sprites and sounds,
// for fixtures that write their own level files beside them.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

struct TestAssets {
    std::filesystem::path base;    // the new folder; assets/ is inside it
    std::filesystem::path shipped; // the assets the links point at
};

// Makes "<temp>/<prefix>-<pid>-<n>" afresh. The shipped assets are GAME_ASSETS_DIR's when it is
// set, otherwise `sourceAssets`.
TestAssets makeTestAssets(const std::string& prefix, const std::filesystem::path& sourceAssets);

} // namespace testsupport
