// DesktopShare: finding the pictures folder and writing a new PNG into it.
#include "app/DesktopShare.hpp"

#include "engine/backend/sdl/PngFile.hpp"
#include "engine/core/Clock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file; only $HOME is expanded, as the file
// format allows. Empty when the file or the line is not there, or the path is not absolute (or
// holds a NUL).
std::string fromUserDirs() {
    std::string config = env("XDG_CONFIG_HOME");
    const std::string home = env("HOME");
    if (!config.empty() && config.front() != '/')
        config.clear(); // relative: ignored, as the XDG rules say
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
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
            if (home.empty())
                return {};
            value = home + value.substr(5);
        }
        // A NUL would end the path early at the system: the folder would not be the one named.
        if (value.find('\0') != std::string::npos)
            return {};
        return !value.empty() && value.front() == '/' ? value : std::string();
    }
    return {};
}

// The whole of `bytes` into `fd`, through short writes and interruptions.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string DesktopShare::picturesFolder(const std::string& dataFolder) {
    // A relative path in the environment is not a folder anyone chose: the XDG rules say to
    // ignore it, else the picture would land wherever the program was started from.
    if (std::string folder = env("XDG_PICTURES_DIR"); !folder.empty() && folder.front() == '/')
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
    std::string png, reason;
    if (!engine::PngFile::encode(picture, png, &reason)) {
        if (why)
            *why = "the picture cannot be made (" + reason + ")";
        return {};
    }
    const engine::LocalDateTime now = engine::Clock::now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year % 10000, now.month % 100,
                  now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    // A new file each time, made by this call: an earlier picture is never written over, and a
    // name that is already there in any form (a file, a link planted where the next picture
    // would go, dangling or not) is passed over instead of followed.
    for (int n = 1; n <= kMaxNamesTried; ++n) {
        const std::string name =
            "tile-puzzle-" + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
        const fs::path path = fs::path(folder) / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            if (why)
                *why = folder + " cannot be written (" + std::strerror(errno) + ")";
            return {};
        }
        const bool written = writeAll(fd, png);
        const bool closed = ::close(fd) == 0; // closed either way; a failed close loses data too
        if (!written || !closed) {
            const int error = errno;
            ::unlink(path.c_str());
            if (why)
                *why = folder + " cannot be written (" + std::strerror(error) + ")";
            return {};
        }
        return path.string();
    }
    if (why)
        *why = folder + " has no free name for the picture";
    return {};
}

void DesktopShare::vibrate(int) {
    // A desktop has no motor to buzz: the host's log line is all there is.
}
