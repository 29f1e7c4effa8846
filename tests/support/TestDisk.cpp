// TestDisk: a tmpfs mounted for the test, or a plain temporary folder.
#include "support/TestDisk.hpp"

#include <cstdlib>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TestDisk::TestDisk(size_t bytes) : size_("size=" + std::to_string(bytes)) {
    std::string pattern = (fs::temp_directory_path() / "test-disk-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        folder_ = pattern;
    mounted_ = !folder_.empty() && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size_.c_str()) == 0;
}

TestDisk::~TestDisk() {
    setReadOnly(false);
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

// Root writes through permission bits, so without a mount of its own the folder cannot be made
// read-only for a test that runs as root.
bool TestDisk::canMakeReadOnly() const {
    return mounted_ || ::geteuid() != 0;
}

void TestDisk::setReadOnly(bool readOnly) {
    if (mounted_)
        ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), size_.c_str());
    else
        ::chmod(folder_.c_str(), readOnly ? 0555 : 0755);
}

void TestDisk::fill() {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
        ;
}

void TestDisk::makeRoom() {
    std::error_code ec;
    fs::remove(folder_ / "filler", ec);
}

} // namespace testsupport
