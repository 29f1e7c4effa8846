// DatabaseFiles: a SQLite database on disk is its file and the log files beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// Moves the database at `path` to "<path>.damaged-<yyyymmdd-hhmmss>" (with "-2", "-3"... when
// that name is taken), and its "-wal", "-shm" and "-journal" files with it, so that no stale log
// is ever attached to a fresh database under the old name. Returns the new name, or an empty
// text when the database itself could not be moved (`error` says why).
std::string moveDatabaseAside(const std::string& path, std::string& error);

// The bytes the database at `path` and its log files take together (0 for those not there).
std::uintmax_t databaseBytes(const std::string& path);

// Removes the database at `path` and its log files; true when none of them is left. Only for a
// database nobody has open.
bool removeDatabase(const std::string& path);

// The file system under `path` (a file or a folder): what it has left for this user, and its size.
struct DiskRoom {
    std::uint64_t available = 0;
    std::uint64_t total = 0;
};
// Nullopt when the system cannot tell (no such folder).
std::optional<DiskRoom> diskRoom(const std::string& path);

} // namespace engine
