// DataFolder: where the player's data (the progress store, the analytics files) lives.
#pragma once

#include <string>

namespace engine {

// The folder named by the environment variable GAME_DATA_DIR when it is set and not empty (tests
// and CI point it at a temporary folder); otherwise the system's per-user folder for this game.
// The folder is created when missing. The text has no trailing separator. Empty only when no
// folder could be found or made (logged).
std::string defaultDataFolder();

// The folder defaultDataFolder() would give, whether or not it exists or can be made: a store
// that cannot be made there then says so instead of quietly living somewhere else. Empty only
// when no folder is known at all.
std::string dataFolderName();

// Where the desktop program keeps what it can make again (renderings of its pictures): beside the
// data in GAME_DATA_DIR when that is set (so tests keep theirs in their own folder); otherwise
// the player's cache folder, $XDG_CACHE_HOME (when it is an absolute path) or ~/.cache, in a
// folder of this game's. Not created here. Empty when there is none.
std::string defaultCacheFolder();

} // namespace engine
