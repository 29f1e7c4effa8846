// TestDisk: a folder on a filesystem of its own for tests of writes that a disk refuses.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace testsupport {

// A tmpfs of `bytes` when the test may mount one (as root), which fills up and turns read-only
// like a real disk; otherwise a plain folder, which permission bits make read-only (for a user
// other than root) and which cannot be filled.
class TestDisk {
public:
    explicit TestDisk(size_t bytes);
    ~TestDisk();
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    std::filesystem::path folder() const { return folder_; }
    bool canFill() const { return mounted_; }
    bool canMakeReadOnly() const;
    void setReadOnly(bool readOnly);
    // Fills what is left of the disk with one file; makeRoom() removes it.
    void fill();
    void makeRoom();

private:
    std::string size_;
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace testsupport
