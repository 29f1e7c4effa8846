// AudioOutput: the installed output and the channel numbers handed to sources.
#include "engine/platform/AudioOutput.hpp"

#include "engine/platform/NullAudioOutput.hpp"

#include <utility>
#include <vector>

namespace engine {

namespace {

std::unique_ptr<AudioOutput>& outputSlot() {
    // Built on first use, and the slot is refilled with a NullAudioOutput whenever it would become
    // empty, so audioOutput can dereference it without a check.
    static std::unique_ptr<AudioOutput> output = std::make_unique<NullAudioOutput>();
    return output;
}

std::vector<bool>& channelsInUse() {
    static std::vector<bool> used;
    return used;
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
