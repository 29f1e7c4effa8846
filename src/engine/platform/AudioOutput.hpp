// AudioOutput: where sound sources send their clips; the SDL2 backend mixes them, tests record.
#pragma once

#include "engine/core/Assets.hpp"

#include <memory>

namespace engine {

// Channels are small non-negative numbers, one per live sound source, the lowest free one given
// to each new source; an output can keep them in a plain array and grow it on demand. Every call
// comes from the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts `clip` on `channel` from its beginning, cutting whatever the channel was playing.
    // `volume` is in [0, 1].
    virtual void play(int channel, const AudioClipPtr& clip, bool loop, float volume) = 0;
    // Plays `clip` once on top of the channel's clip, without cutting it.
    virtual void playOneShot(int channel, const AudioClipPtr& clip, float volume) = 0;
    // Silences the channel: its clip and its one-shots.
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;
    // True while the channel's clip (or one of its one-shots) is still sounding.
    virtual bool isPlaying(int channel) const = 0;
    // Once a frame: the output's own upkeep (a device output lets its device go when nothing has
    // sounded for a while).
    virtual void upkeep() {}
};

// The process's output; a NullAudioOutput until the app installs another one. Installing null
// puts a fresh NullAudioOutput back.
AudioOutput& audioOutput();
void setAudioOutput(std::unique_ptr<AudioOutput> output);
// Hands the process's output to the caller and puts a NullAudioOutput in its place.
std::unique_ptr<AudioOutput> takeAudioOutput();

// The channel bookkeeping behind AudioSource: the lowest free channel, and giving it back.
int acquireAudioChannel();
void releaseAudioChannel(int channel);

} // namespace engine
