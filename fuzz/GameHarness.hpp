// Shared by the fuzz targets that run the whole game: a fresh headless game on the shipped assets
// with a quiet host, silence and its own preference file, started as the program starts it.
#pragma once

#include "engine/backend/headless/TestDriver.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace fuzzgame {

// Aborts (a finding) when `ok` is false.
void check(bool ok);

// Logging off, the assets found, every component class registered; once per process.
void setUpProcess();

// A folder of the process's own under the temporary folder, made if missing.
std::filesystem::path scratchFolder(const std::string& name);

// The game on a fresh engine with the store at `prefsPath`, from the loading scene to the main
// menu (a finding when it never gets there). The host answers every call, a rewarded video as
// watched to its end.
std::unique_ptr<engine::TestDriver> startGame(const std::string& prefsPath);

// The screen centre of a node on screen, for a tap; false when it is not there.
bool tapNode(engine::TestDriver& driver, const std::string& path);

} // namespace fuzzgame
