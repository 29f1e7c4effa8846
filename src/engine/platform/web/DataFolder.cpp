// DataFolder in the browser: a folder of the page's file system that the page keeps in the
// browser's storage (see platform.js), so files written there survive a reload.
#include "engine/platform/DataFolder.hpp"

namespace engine {

std::string defaultDataFolder() {
    return "/data";
}

std::string dataFolderName() {
    return defaultDataFolder();
}

} // namespace engine
