// WebAudioOutput: the sound sources' channels played through the page's Web Audio.
#pragma once

#include "engine/platform/AudioOutput.hpp"

namespace engine {

// Browsers let a page make sound only after the player has touched it: until then the output
// remembers what each channel should be playing, and the first touch starts the looping clips
// (the music) where they would be. One-shots asked for before it are dropped, as they would be
// long over by then.
class WebAudioOutput : public AudioOutput {
public:
    void play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
    void playOneShot(int channel, const AudioClipPtr& clip, float volume) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;
};

} // namespace engine
