// DatabaseFiles: moving a damaged database and its log files out of the way together.
#include "engine/platform/DatabaseFiles.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <sys/statvfs.h>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// databaseBytes and removeDatabase index these entries one by one, so a suffix added here must be
// added there too; only moveDatabaseAside loops over the array.
constexpr const char* kLogSuffixes[] = {"-wal", "-shm", "-journal"};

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
    // The stamp has one-second resolution, so a second move within the same second finds the name
    // taken; rename would replace a file already there.
    for (int n = 2; fs::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    // The database goes first: if this fails, its logs are still beside it and nothing has
    // changed.
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : kLogSuffixes) {
        // A separate error code keeps trouble with a log from turning a completed move into a
        // failure.
        std::error_code e2;
        if (fs::exists(path + suffix, e2))
            fs::rename(path + suffix, target + suffix, e2);
        if (fs::exists(path + suffix, e2)) // could not be moved: at least never let it attach
            fs::remove(path + suffix, e2);
    }
    return target;
}

std::uintmax_t databaseBytes(const std::string& path) {
    std::uintmax_t bytes = 0;
    for (const std::string& file :
         {path, path + kLogSuffixes[0], path + kLogSuffixes[1], path + kLogSuffixes[2]}) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        // On error file_size returns the largest uintmax_t, which would wrap the sum.
        bytes += ec ? 0 : size;
    }
    return bytes;
}

bool removeDatabase(const std::string& path) {
    bool gone = true;
    for (const std::string& file :
         {path, path + kLogSuffixes[0], path + kLogSuffixes[1], path + kLogSuffixes[2]}) {
        std::error_code ec;
        fs::remove(file, ec);
        // remove also returns false for a file that was never there, so absence is what counts.
        gone = gone && !fs::exists(file, ec);
    }
    return gone;
}

std::optional<DiskRoom> diskRoom(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        // A file not yet created is measured through its folder, one level up; a bare file name
        // has no parent and gives nullopt.
        const std::string parent = fs::path(path).parent_path().string();
        if (parent.empty() || ::statvfs(parent.c_str(), &info) != 0)
            return std::nullopt;
    }
    // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000, past 32 bits.
    return DiskRoom{std::uint64_t(info.f_bavail) * info.f_frsize,
                    std::uint64_t(info.f_blocks) * info.f_frsize};
}

} // namespace engine
