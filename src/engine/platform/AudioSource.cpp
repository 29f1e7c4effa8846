// AudioSource: play, stop and volume of one channel, tied to the component's lifecycle.
#include "engine/platform/AudioSource.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/AudioOutput.hpp"

#include <algorithm>

namespace engine {

AudioSource::AudioSource() : channel_(acquireAudioChannel()) {}

// A copy (a cloned template) plays on a channel of its own.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other), clip(other.clip), loop(other.loop), mute(other.mute),
      volume(other.volume), playOnAwake(other.playOnAwake), channel_(acquireAudioChannel()) {}

AudioSource::~AudioSource() {
    audioOutput().stop(channel_);
    releaseAudioChannel(channel_);
}

float AudioSource::effectiveVolume() const {
    return mute ? 0.f : std::clamp(volume, 0.f, 1.f);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warning("An AudioSource that is not active cannot play" +
                     (node() ? " (" + node()->path() + ")" : std::string()));
        return;
    }
    sentVolume_ = effectiveVolume();
    if (!clip) {
        // Told to play a clip it does not have: silence rather than the previous clip.
        audioOutput().stop(channel_);
        return;
    }
    audioOutput().play(channel_, clip, loop, sentVolume_);
}

void AudioSource::stop() {
    audioOutput().stop(channel_);
}

bool AudioSource::isPlaying() const {
    return audioOutput().isPlaying(channel_);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled())
        return;
    audioOutput().playOneShot(channel_, oneShot, effectiveVolume() * std::clamp(volumeScale, 0.f, 1.f));
}

void AudioSource::fields(FieldVisitor& v) {
    v.field("clip", clip);
    v.field("loop", loop);
    v.field("mute", mute);
    v.field("volume", volume);
    v.field("playOnAwake", playOnAwake);
}

const MethodTable& AudioSource::methods() const {
    static const MethodTable table{&Component::methods(),
                                   {
                                       MethodTable::method<AudioSource>("play", &AudioSource::play),
                                       MethodTable::method<AudioSource>("stop", &AudioSource::stop),
                                   }};
    return table;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip)
        play();
}

void AudioSource::update() {
    // volume and mute are plain fields: a change reaches the output in the next update.
    float v = effectiveVolume();
    if (v != sentVolume_) {
        sentVolume_ = v;
        audioOutput().setVolume(channel_, v);
    }
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

} // namespace engine
