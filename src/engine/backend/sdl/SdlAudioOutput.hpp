// SdlAudioOutput: the audio output on SDL's own audio device, fed by the game's clip mixer; clips
// loaded once by resource path.
#pragma once

#include "engine/backend/sdl/ClipMixer.hpp"
#include "engine/platform/AudioOutput.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// The device is open only while there is something to hear: once the mixer has been silent for
// kIdleFrames, the device's thread asks the main thread (through Engine::wake) to close it, so a
// still screen with nothing playing costs no wake-ups at all; the next sound opens it again.
// Its buffer is large (about 46 ms) so that the music wakes the sound thread at most ~22 times a
// second.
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
    // Closes the device once the sound thread has found it silent for long enough.
    void upkeep() override;

    // Frames per device buffer, and the silence after which the device is let go (half a second).
    static constexpr int kBufferFrames = 2048;
    static constexpr int kIdleFrames = ClipMixer::kRate / 2;

    // The decoded clip for a resource, loaded on first use; null (logged once) when it cannot be.
    MixerClipPtr clip(const AudioClipPtr& clip);
    bool deviceOpen() const { return device_ != 0; }

private:
    SdlAudioOutput() = default;
    bool openDevice(std::string& error);
    void closeDevice();
    // Opens the device again for a sound about to start; false (logged once) when it will not.
    bool wake();
    static void fill(void* self, uint8_t* stream, int bytes);

    std::map<std::string, MixerClipPtr> clips_; // by resource path; null for clips that failed
    mutable std::mutex mutex_;                  // the mixer and idle count, shared with the device
    ClipMixer mixer_;
    int idleFrames_ = 0;
    std::atomic<bool> idle_{false}; // the device has been silent long enough to close
    uint32_t device_ = 0;           // SDL's device id; 0 while closed
    bool reopenFailed_ = false;
};

} // namespace engine
