// TempAssets: a private copy of the fixture assets in a temporary folder, made the resource root
// for one test, so that tests can add broken files without touching each other.
#pragma once

#include "Probe.hpp"
#include "engine/resources/ComponentRegistry.hpp"
#include "engine/resources/Resources.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace restest {

class TempAssets {
public:
    TempAssets() {
        static std::atomic<int> counter{0};
        namespace fs = std::filesystem;
        // The folder's parent holds a file the tests try to reach with "..".
        base_ = fs::temp_directory_path() /
                ("res-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(base_);
        fs::create_directories(base_);
        root_ = base_ / "assets";
        fs::copy(fs::path(GAME_SOURCE_DIR) / "tests/engine/resources/fixtures", root_,
                 fs::copy_options::recursive);
        std::ofstream(base_ / "secret.txt") << "outside the assets folder";
        engine::ComponentRegistry::add<Probe>();
        engine::Resources::setRoot(root_.string());
    }
    ~TempAssets() {
        engine::Resources::clearCache();
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes a file under the assets root (creating folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& content) const {
        auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::filesystem::path root() const { return root_; }

private:
    std::filesystem::path base_, root_;
};

} // namespace restest
