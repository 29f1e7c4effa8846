// SdlAudioOutput: the audio output on SDL's own audio device, fed by the game's clip mixer; clips
// loaded once by resource path.
#pragma once

#include "engine/backend/sdl/ClipMixer.hpp"
#include "engine/backend/sdl/PulseAudioStream.hpp"
#include "engine/platform/AudioOutput.hpp"

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The device is open only while there is something to hear: once the mixer has been silent for
// kIdleFrames, the device's thread asks the main thread (through Engine::wake) to let it go, so
// a still screen with nothing playing costs no wake-ups at all; the next sound opens it again.
// Letting go is a pause on the main thread (the callback is never called again after it) and the
// close on a worker: closing waits for SDL to drain two buffers, and a sound server can take
// seconds to answer. Its buffer is large (about 46 ms) so that the music wakes the sound thread
// about 22 times a second. Where a PulseAudio server runs (and SDL_AUDIODRIVER asks for no other
// output) the mixer plays on a stream of its own there instead (PulseAudioStream, about ten
// requests a second), since SDL's output on it wakes several times as often; without a server,
// SDL's device plays.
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

    // Frames per device buffer, and the silence after which the device is let go (a second, so
    // that a player tapping through the screens keeps it).
    static constexpr int kBufferFrames = 2048;
    static constexpr int kIdleFrames = ClipMixer::kRate;

    // The decoded clip for a resource, loaded on first use; null (logged once) when it cannot be.
    MixerClipPtr clip(const AudioClipPtr& clip);
    bool deviceOpen() const { return device_ != 0 || pulse_; }
    // Whether the mixer plays on the PulseAudio server's stream rather than SDL's device.
    bool onPulseAudio() const { return onPulse_; }

private:
    SdlAudioOutput() = default;
    bool openDevice(std::string& error);
    void closeDevice();
    // Opens the device again for a sound about to start; false (logged once until it opens again)
    // when it will not.
    bool wake();
    static void fill(void* self, uint8_t* stream, int bytes);

    std::map<std::string, MixerClipPtr> clips_; // by resource path; null for clips that failed
    mutable std::mutex mutex_;                  // the mixer and idle count, shared with the device
    ClipMixer mixer_;
    int idleFrames_ = 0;
    std::atomic<bool> idle_{false};           // the device has been silent long enough to close
    uint32_t device_ = 0;                     // SDL's device id; 0 while closed
    bool onPulse_ = false;                    // plays on pulse_ instead of SDL's device
    bool sdlAudio_ = false;                   // SDL's audio is set up
    std::unique_ptr<PulseAudioStream> pulse_; // the server's stream; null while closed
    bool reopenFailed_ = false;               // said so in the log
    std::vector<std::future<void>> closing_;  // devices let go, closing on their workers
};

} // namespace engine
