// SdlAudioOutput: the audio output on SDL2_mixer: engine channels on mixer channels, clips loaded
// once by resource path.
#pragma once

#include "engine/platform/AudioOutput.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

// Each engine channel has its own mixer channel for its clip; one-shots go to a shared pool of
// mixer channels and remember which engine channel they belong to, so that stopping a channel
// silences its one-shots too. Clips are decoded whole (they are short, and the music loop must
// restart without a gap) and kept for the output's life.
class SdlAudioOutput : public AudioOutput {
public:
    // Opens the default audio device; null, with one log line, when there is none.
    static std::unique_ptr<SdlAudioOutput> open();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
    void playOneShot(int channel, const AudioClipPtr& clip, float volume) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;

    // Mixer channels kept for one-shots; the engine's channels come after them.
    static constexpr int kOneShotChannels = 8;

    // The decoded clip for a resource, loaded on first use; null (logged once) when it cannot be.
    Mix_Chunk* chunk(const AudioClipPtr& clip);

private:
    SdlAudioOutput() = default;
    int mixerChannel(int channel); // grows the mixer's channels as needed; -1 for a bad channel

    std::map<std::string, Mix_Chunk*> chunks_; // by resource path; null for clips that failed
    std::vector<int> oneShotOwner_ = std::vector<int>(kOneShotChannels, -1);
    std::vector<unsigned> oneShotAge_ = std::vector<unsigned>(kOneShotChannels, 0);
    unsigned oneShotCounter_ = 0;
    int allocated_ = 0;
};

} // namespace engine
