// StandardServices: what every engine that runs the game needs besides its backend: the per-frame
// services, and the process-wide parts (host, audio output, preference store) handed to it.
#pragma once

#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Engine;

// The process-wide parts a program hands to its engine. A part left empty stays as the process
// has it (a recording host and silence by default, the store opened on first use); a part given
// is installed now and let go by the engine when it ends, after its world: the host, then the
// audio output, then the store.
struct ProcessServices {
    std::unique_ptr<Host> host;
    std::unique_ptr<AudioOutput> audio;
    std::optional<std::string> prefsPath; // the preference file (see Prefs::defaultPath())
};

// Creates the services every frame needs on a fresh engine, in the order they must run: host
// messages first, pointer events next, then tweens, with the layout after the tweens. Calling
// it again adds only the parts given.
void installStandardServices(Engine& engine, ProcessServices parts = {});

} // namespace engine
