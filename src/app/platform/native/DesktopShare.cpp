// DesktopShare: finding the pictures folder and writing a new PNG into it.
#include "app/DesktopShare.hpp"

#include "engine/backend/sdl/PngFile.hpp"
#include "engine/core/Clock.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file; only $HOME is expanded, as the file
// format allows. Empty when the file or the line is not there, or the path is not absolute.
std::string fromUserDirs() {
    std::string config = env("XDG_CONFIG_HOME");
    const std::string home = env("HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (config.empty())
        return {};
    std::ifstream in(fs::path(config) / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty())
                return {};
            value = home + value.substr(5);
        }
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
    return {};
}

} // namespace

std::string DesktopShare::picturesFolder(const std::string& dataFolder) {
    if (std::string folder = env("XDG_PICTURES_DIR"); !folder.empty())
        return folder;
    if (std::string folder = fromUserDirs(); !folder.empty())
        return folder;
    return dataFolder;
}

std::string DesktopShare::save(const engine::Texture& picture, const std::string& folder, std::string* why) {
    if (folder.empty()) {
        if (why)
            *why = "there is no folder for pictures";
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        if (why)
            *why = folder + " is not a folder that can be made";
        return {};
    }
    const engine::LocalDateTime now = engine::Clock::now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year % 10000, now.month % 100,
                  now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    // A new name each time: an earlier picture is never written over.
    fs::path path = fs::path(folder) / ("tile-puzzle-" + std::string(stamp) + ".png");
    for (int n = 2; fs::exists(path, ec); ++n)
        path = fs::path(folder) / ("tile-puzzle-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    std::string reason;
    if (!engine::PngFile::save(picture, path.string(), &reason)) {
        fs::remove(path, ec);
        if (why)
            *why = folder + " cannot be written" + (reason.empty() ? "" : " (" + reason + ")");
        return {};
    }
    return path.string();
}

void DesktopShare::vibrate(int) {
    // A desktop has no motor to buzz: the host's log line is all there is.
}
