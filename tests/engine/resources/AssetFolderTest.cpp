// Where the program finds its assets: the override, beside the program, the install prefix.
#include "engine/resources/AssetFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds a throwaway folder tree for each test and asks AssetFolder::find() which assets folder it
// would choose. The tests create or remove candidate folders and pass the override, the program's
// folder and an install path relative to it. The answer comes back as an AssetLookup, whose
// folder, tried places and report text are then compared.
class AssetFolderTest : public ::testing::Test {
protected:
    AssetFolderTest() {
        // The random number keeps test processes that run at the same time out of each other's
        // tree.
        root = fs::temp_directory_path() / ("asset-folder-" + std::to_string(std::random_device()()));
        fs::create_directories(root / "bin");
    }
    ~AssetFolderTest() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string bin() const { return (root / "bin").string(); }
    // Resolved from the program's folder: root/bin and ../share/game/assets give
    // root/share/game/assets.
    static constexpr const char* kInstalled = "../share/game/assets";
    fs::path root;
};

TEST_F(AssetFolderTest, BesideTheProgramComesBeforeTheInstallPrefix) {
    fs::create_directories(root / "bin/assets");
    fs::create_directories(root / "share/game/assets");
    AssetLookup found = AssetFolder::find(nullptr, bin(), kInstalled);
    EXPECT_EQ(found.folder, (root / "bin/assets").string());
    // The folder is empty, so plain remove() is enough. The next lookup passes "" where the first
    // passed null: both mean that no override is set.
    fs::remove(root / "bin/assets");
    found = AssetFolder::find("", bin(), kInstalled);
    EXPECT_EQ(found.folder, (root / "share/game/assets").string()) << "an installed copy";
    EXPECT_EQ(found.tried.size(), 2u);
}

TEST_F(AssetFolderTest, TheOverrideIsTheOnlyPlaceLookedAtWhenSet) {
    fs::create_directories(root / "bin/assets");
    fs::create_directories(root / "mine");
    EXPECT_EQ(AssetFolder::find((root / "mine").c_str(), bin(), kInstalled).folder, (root / "mine").string());
    // root/bin/assets exists at this point, so an empty result shows that a wrong override ends
    // the search.
    AssetLookup missing = AssetFolder::find((root / "gone").c_str(), bin(), kInstalled);
    EXPECT_FALSE(missing.found()) << "no quiet fall back past the player's own choice";
    EXPECT_EQ(missing.report(),
              "No assets folder at " + (root / "gone").string() + " (named by GAME_ASSETS_DIR)");
}

TEST_F(AssetFolderTest, NothingFoundNamesEveryPlaceInOneLine) {
    AssetLookup missing = AssetFolder::find(nullptr, bin(), kInstalled);
    EXPECT_FALSE(missing.found());
    const std::string report = missing.report();
    EXPECT_EQ(report.find('\n'), std::string::npos);
    EXPECT_NE(report.find((root / "bin/assets").string() + " and " + (root / "share/game/assets").string()),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("GAME_ASSETS_DIR"), std::string::npos) << report;
}

TEST_F(AssetFolderTest, TheWorkingFolderIsNeverLookedAt) {
    fs::create_directories(root / "cwd/assets");
    const fs::path before = fs::current_path();
    fs::current_path(root / "cwd");
    AssetLookup found = AssetFolder::find(nullptr, bin(), kInstalled);
    // Put back before the check and before the destructor deletes the tree, so that neither later
    // tests nor the clean-up run from inside a folder that is about to go.
    fs::current_path(before);
    EXPECT_FALSE(found.found()) << found.folder;
}

} // namespace
