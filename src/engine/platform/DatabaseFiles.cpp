// DatabaseFiles: moving a damaged database and its log files out of the way together.
#include "engine/platform/DatabaseFiles.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string timestampNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

} // namespace

std::string moveDatabaseAside(const std::string& path, std::string& error) {
    const std::string base = path + ".damaged-" + timestampNow();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code e2;
        if (fs::exists(path + suffix, e2))
            fs::rename(path + suffix, target + suffix, e2);
        if (fs::exists(path + suffix, e2)) // could not be moved: at least never let it attach
            fs::remove(path + suffix, e2);
    }
    return target;
}

} // namespace engine
