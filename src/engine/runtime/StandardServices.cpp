// StandardServices: the per-frame services and the process-wide parts, with their teardown.
#include "engine/runtime/StandardServices.hpp"

#include "engine/core/Engine.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/HostService.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiLayout.hpp"

namespace engine {

void installStandardServices(Engine& engine, ProcessServices parts) {
    engine.service<HostService>();
    engine.service<EventSystem>();
    engine.service<TweenManager>();
    engine.service<UiLayout>();

    // Adopted in this order, let go in the other: the host may still write to the store while it
    // goes, and sound sources are gone with the world before the output closes.
    if (parts.prefsPath) {
        Prefs::open(std::move(*parts.prefsPath));
        engine.adopt([] { Prefs::close(); });
    }
    if (parts.audio) {
        setAudioOutput(std::move(parts.audio));
        engine.adopt([] { setAudioOutput(nullptr); });
    }
    if (parts.host) {
        setCurrentHost(std::move(parts.host));
        engine.adopt([] {
            setCurrentHost(nullptr);
            HostInbox::drain(); // answers for a game that is gone
        });
    }
}

} // namespace engine
