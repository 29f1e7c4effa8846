// AudioOutput: the installed output and the channel numbers handed to sources.
#include "engine/platform/AudioOutput.hpp"

#include "engine/platform/NullAudioOutput.hpp"

#include <utility>
#include <vector>

namespace engine {

namespace {

// Never destroyed, like the other process-wide slots the world reaches while it is torn down:
// sources stop on their way out, also when an engine kept in a static ends after these would.
std::unique_ptr<AudioOutput>& outputSlot() {
    static auto* output = new std::unique_ptr<AudioOutput>(std::make_unique<NullAudioOutput>());
    return *output;
}

std::vector<bool>& channelsInUse() {
    static auto* used = new std::vector<bool>();
    return *used;
}

} // namespace

AudioOutput& audioOutput() {
    return *outputSlot();
}

void setAudioOutput(std::unique_ptr<AudioOutput> output) {
    outputSlot() = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

std::unique_ptr<AudioOutput> takeAudioOutput() {
    return std::exchange(outputSlot(), std::make_unique<NullAudioOutput>());
}

int acquireAudioChannel() {
    auto& used = channelsInUse();
    // With channels 0 and 2 taken, this returns 1; with 0, 1 and 2 taken, the list grows and 3 is
    // returned.
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i]) {
            used[i] = true;
            return static_cast<int>(i);
        }
    used.push_back(true);
    return static_cast<int>(used.size() - 1);
}

void releaseAudioChannel(int channel) {
    auto& used = channelsInUse();
    // Numbers outside the list are ignored. The list does not shrink, so the other channels keep
    // their numbers.
    if (channel >= 0 && static_cast<size_t>(channel) < used.size())
        used[static_cast<size_t>(channel)] = false;
}

} // namespace engine
