// DeferredAudioOutput: an audio output whose device opens on a worker thread, so that the first
// frame does not wait for the sound system (probing it can take a tenth of a second).
#pragma once

#include "engine/platform/AudioOutput.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

// Until the device is open, requests are remembered per channel; once update() sees it open, a
// looping clip that is still wanted (the music) starts on it, and everything else goes straight
// through from then on. Short sounds asked for before that are not played late. Without a
// device the output stays silent. Every call but the opener comes from the main thread.
class DeferredAudioOutput : public AudioOutput {
public:
    using Opener = std::function<std::unique_ptr<AudioOutput>()>;

    explicit DeferredAudioOutput(Opener open);
    ~DeferredAudioOutput() override;
    DeferredAudioOutput(const DeferredAudioOutput&) = delete;
    DeferredAudioOutput& operator=(const DeferredAudioOutput&) = delete;

    void play(int channel, const AudioClipPtr& clip, bool loop, float volume) override;
    void playOneShot(int channel, const AudioClipPtr& clip, float volume) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;
    bool isPlaying(int channel) const override;
    void upkeep() override;

    // Takes the device over once it is open; true from then on (also when there is none).
    bool update();
    // Blocks until the opener has finished, then takes over (tests, and the end of the program).
    void wait();
    bool settled() const { return settled_; }
    // The output behind, once settled; null when there is no device.
    AudioOutput* device() const { return device_.get(); }

private:
    struct Wanted {
        AudioClipPtr clip;
        bool loop = false;
        float volume = 1.f;
        bool playing = false;
    };
    void adopt();

    std::thread worker_;
    mutable std::mutex mutex_;
    bool opened_ = false;                 // the opener has returned (guarded)
    std::unique_ptr<AudioOutput> result_; // what it returned (guarded)
    bool settled_ = false;
    std::unique_ptr<AudioOutput> device_;
    std::map<int, Wanted> wanted_;
};

} // namespace engine
