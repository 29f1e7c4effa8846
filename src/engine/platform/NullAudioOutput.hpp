// NullAudioOutput: an output without a device that keeps what it was asked to play.
#pragma once

#include "engine/platform/AudioOutput.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {

// For tests and for machines without a sound device. Without a device nothing ever ends on its
// own: a channel plays until it is stopped, or until a test calls finish() to stand for the end
// of a clip.
class NullAudioOutput : public AudioOutput {
public:
    struct Request {
        enum class Kind { Play, OneShot, Stop, Volume };
        Kind kind;
        int channel;
        std::string clip; // the clip's resource path; empty for Stop and Volume
        bool loop = false;
        float volume = 1.f;
    };
    struct Channel {
        AudioClipPtr clip;
        bool loop = false;
        float volume = 1.f;
        bool playing = false;
        int oneShots = 0; // one-shots sounding on top of the clip
    };

    void play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
    void playOneShot(int channel, const AudioClipPtr& clip, float volume) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;

    // The end of a channel's non-looping clip and its one-shots, as a device would report it.
    void finish(int channel);
    // The channel's state; a silent default for a channel never used.
    Channel channel(int channel) const;
    // Every request, in order.
    const std::vector<Request>& requests() const { return requests_; }
    // The requests of one kind, for one channel (-1: any channel).
    std::vector<Request> requestsOf(Request::Kind kind, int channel = -1) const;
    void clear() { requests_.clear(); }

private:
    std::map<int, Channel> channels_;
    std::vector<Request> requests_;
};

} // namespace engine
