// AudioSource: a component that plays a clip on its own channel of the audio output.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {

// Each source owns one channel for as long as it lives: playing again restarts the channel with
// the current clip, so two sources never cut each other off. The sound stops when the source is
// disabled, its node deactivated, or the source destroyed.
class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kClassName = "AudioSource";

    AudioSource();
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    AudioClipPtr clip;
    bool loop = false;
    bool mute = false;       // keeps playing, silently
    float volume = 1.f;      // 0 to 1
    bool playOnAwake = true; // play `clip` when the source is enabled

    // Starts `clip` from its beginning; nothing without a clip.
    void play();
    void stop();
    bool isPlaying() const;
    // Plays a clip once over whatever this source is playing; `clip` is not changed.
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);

    int channel() const { return channel_; }

    // Scene fields: "clip", "loop", "mute", "volume", "playOnAwake".
    void fields(FieldVisitor& v) override;
    const MethodTable& methods() const override;

    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

private:
    float effectiveVolume() const;

    int channel_;
    float sentVolume_ = -1.f; // the volume the output last heard, to pass on changes only
};

} // namespace engine
