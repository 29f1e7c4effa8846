// fuzz_userdirs: the user-dirs file (${XDG_CONFIG_HOME}/user-dirs.dirs) as the share reads it to
// find the pictures folder. An input is the file; the folder found must be the data folder or an
// absolute path, never a relative one (which would put the picture wherever the program started).
#include "app/DesktopShare.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

const fs::path& config() {
    static const fs::path folder = [] {
        fs::path f =
            fs::temp_directory_path() / ("fuzz-userdirs-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(f);
        ::setenv("XDG_CONFIG_HOME", f.c_str(), 1);
        ::setenv("HOME", "/home/player", 1);
        ::unsetenv("XDG_PICTURES_DIR");
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    {
        std::ofstream file(config() / "user-dirs.dirs", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string folder = DesktopShare::picturesFolder("/data/folder");
    check(!folder.empty());
    check(folder.front() == '/');
    check(folder.find('\0') == std::string::npos);
    check(folder.find('\n') == std::string::npos);
    return 0;
}
