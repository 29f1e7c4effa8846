// Prefs: the process-wide store, the same for every kind of store.
#include "engine/platform/Prefs.hpp"

#include <mutex>

namespace engine {

namespace {
std::mutex gInstanceMutex;
std::unique_ptr<Prefs> gInstance;
} // namespace

Prefs& Prefs::instance() {
    std::lock_guard lock(gInstanceMutex);
    if (!gInstance)
        gInstance = std::make_unique<Prefs>(defaultPath());
    return *gInstance;
}

void Prefs::open(std::string path) {
    std::lock_guard lock(gInstanceMutex);
    gInstance.reset(); // the old file is closed before the new one opens, even when they are one
    gInstance = std::make_unique<Prefs>(std::move(path));
}

void Prefs::close() {
    std::lock_guard lock(gInstanceMutex);
    gInstance.reset();
}

bool Prefs::isOpen() {
    std::lock_guard lock(gInstanceMutex);
    return gInstance != nullptr;
}

} // namespace engine
