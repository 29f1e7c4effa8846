// NullAudioOutput: channel states and the list of requests, without a sound device.
#include "engine/platform/NullAudioOutput.hpp"

namespace engine {

namespace {
// A null clip gives an empty path, so a request made without a clip can still be recorded.
std::string pathOf(const AudioClipPtr& clip) {
    return clip ? clip->path : std::string();
}
} // namespace

void NullAudioOutput::play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
    requests_.push_back({Request::Kind::Play, channel, pathOf(clip), loop, volume});
    Channel& c = channels_[channel];
    c.clip = clip;
    c.loop = loop;
    c.volume = volume;
    // A null clip still replaces the old clip, loop flag and volume, but leaves the channel
    // silent.
    c.playing = clip != nullptr;
    // One-shots are dropped as well: a channel with two sounding counts none after a new play.
    c.oneShots = 0;
}

void NullAudioOutput::playOneShot(int channel, const AudioClipPtr& clip, float volume) {
    requests_.push_back({Request::Kind::OneShot, channel, pathOf(clip), false, volume});
    // A null clip is recorded above but adds no count. The volume goes into the request only; the
    // channel keeps its own.
    if (clip)
        ++channels_[channel].oneShots;
}

void NullAudioOutput::stop(int channel) {
    requests_.push_back({Request::Kind::Stop, channel, {}, false, 0.f});
    // Looked up with find, since operator[] would add an entry for a channel never used. Clip,
    // loop and volume outlast the stop.
    auto it = channels_.find(channel);
    if (it != channels_.end()) {
        it->second.playing = false;
        it->second.oneShots = 0;
    }
}

void NullAudioOutput::setVolume(int channel, float volume) {
    requests_.push_back({Request::Kind::Volume, channel, {}, false, volume});
    // Creates the channel if needed; a later play() overwrites this volume.
    channels_[channel].volume = volume;
}

bool NullAudioOutput::isPlaying(int channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && (it->second.playing || it->second.oneShots > 0);
}

void NullAudioOutput::finish(int channel) {
    auto it = channels_.find(channel);
    if (it == channels_.end())
        return;
    // A looping clip plays on, so isPlaying() stays true until stop() or a play() with a null
    // clip.
    if (!it->second.loop)
        it->second.playing = false;
    it->second.oneShots = 0;
}

NullAudioOutput::Channel NullAudioOutput::channel(int channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? Channel{} : it->second;
}

std::vector<NullAudioOutput::Request> NullAudioOutput::requestsOf(Request::Kind kind, int channel) const {
    std::vector<Request> out;
    for (const Request& r : requests_)
        if (r.kind == kind && (channel < 0 || r.channel == channel))
            out.push_back(r);
    return out;
}

} // namespace engine
