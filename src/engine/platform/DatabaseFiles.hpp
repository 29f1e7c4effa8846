// DatabaseFiles: a SQLite database on disk is its file and the log files beside it.
#pragma once

#include <string>

namespace engine {

// Moves the database at `path` to "<path>.damaged-<yyyymmdd-hhmmss>" (with "-2", "-3"... when
// that name is taken), and its "-wal", "-shm" and "-journal" files with it, so that no stale log
// is ever attached to a fresh database under the old name. Returns the new name, or an empty
// text when the database itself could not be moved (`error` says why).
std::string moveDatabaseAside(const std::string& path, std::string& error);

} // namespace engine
