// SdlAudioOutput: the device, opened and let go with the sound, the clip cache, and the hand-over
// of requests to the mixer.
#include "engine/backend/sdl/SdlAudioOutput.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace engine {

namespace {
#if defined(__linux__)
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines to stderr when there is no sound card; the one line below says it
// all. SDL loads the library itself, so it is reached through the already loaded copy.
void silenceAlsaErrors() {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so nothing is
    // loaded just to be silenced. The dlclose below gives back this extra reference only.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&quietAlsa);
    dlclose(alsa);
}
#else
void silenceAlsaErrors() {}
#endif

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open() {
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    std::string error;
    if (PulseAudioStream::wanted()) {
        out->onPulse_ = true;
        if (out->openDevice(error)) {
            Log::info("Sound plays on the PulseAudio server");
            return out;
        }
        out->onPulse_ = false; // no server here: SDL picks the output
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("No audio device (") + SDL_GetError() + "); the game plays silently");
        return nullptr;
    }
    out->sdlAudio_ = true;
    silenceAlsaErrors();
    if (!out->openDevice(error)) {
        Log::warning("No audio device (" + error + "); the game plays silently");
        return nullptr;
    }
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    closeDevice();
    closing_.clear(); // waits for every close
    if (sdlAudio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::openDevice(std::string& error) {
    if (onPulse_) {
        {
            std::lock_guard lock(mutex_);
            idleFrames_ = 0;
            idle_ = false;
        }
        pulse_ = PulseAudioStream::open(&SdlAudioOutput::fill, this, ClipMixer::kRate, error);
        if (!pulse_)
            return false;
        reopenFailed_ = false;
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = ClipMixer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = ClipMixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer and the clips
    // keep one format whichever device is open.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    reopenFailed_ = false;
    {
        std::lock_guard lock(mutex_);
        idleFrames_ = 0;
        idle_ = false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::closeDevice() {
    if (device_ == 0 && !pulse_)
        return;
    std::erase_if(closing_, [](const std::future<void>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    // After the pause (or the stream's stop) returns, fill() is called no more; the rest of the
    // close goes on its own.
    if (pulse_) {
        pulse_->stop();
        closing_.push_back(
            std::async(std::launch::async, [stream = std::move(pulse_)]() mutable { stream.reset(); }));
    } else {
        SDL_PauseAudioDevice(device_, 1);
        closing_.push_back(
            std::async(std::launch::async, [device = device_] { SDL_CloseAudioDevice(device); }));
    }
    device_ = 0;
    idle_ = false;
}

void SdlAudioOutput::fill(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const auto frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * ClipMixer::kChannels);
    bool tell = false;
    {
        std::lock_guard lock(out->mutex_);
        out->mixer_.mix(reinterpret_cast<int16_t*>(stream), frames);
        if (!out->mixer_.silent())
            out->idleFrames_ = 0;
        else if ((out->idleFrames_ += static_cast<int>(frames)) >= kIdleFrames)
            tell = !out->idle_.exchange(true);
    }
    // The main thread may be asleep on a still screen: it wakes once to close the device.
    if (tell)
        Engine::wake();
}

void SdlAudioOutput::upkeep() {
    // A sound server that went away: the next sound connects again.
    if (pulse_ && pulse_->failed()) {
        closeDevice();
        return;
    }
    if (!deviceOpen() || !idle_)
        return;
    {
        std::lock_guard lock(mutex_);
        if (!mixer_.silent()) {
            idle_ = false;
            idleFrames_ = 0;
            return;
        }
    }
    closeDevice();
}

bool SdlAudioOutput::wake() {
    if (deviceOpen())
        return true;
    std::string error;
    if (openDevice(error))
        return true;
    // Some drivers have one device only, and the last one may still be closing: it is waited for.
    if (!closing_.empty()) {
        closing_.clear();
        if (openDevice(error))
            return true;
    }
    // Tried again with the next sound: a device that comes back plays again.
    if (!reopenFailed_)
        Log::warning("Audio: the sound device did not open again (" + error + "); the game plays silently");
    reopenFailed_ = true;
    return false;
}

MixerClipPtr SdlAudioOutput::clip(const AudioClipPtr& clip) {
    if (!clip)
        return nullptr;
    auto it = clips_.find(clip->path);
    if (it != clips_.end())
        return it->second;
    std::string error = "no file";
    MixerClipPtr decoded = clip->filePath.empty() ? nullptr : ClipMixer::load(clip->filePath, error);
    if (!decoded)
        Log::warning("Audio: cannot load the clip " + clip->path + " (" + error + ")");
    clips_[clip->path] = decoded;
    return decoded;
}

void SdlAudioOutput::play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
    MixerClipPtr c = this->clip(clip);
    if (c && !wake())
        c = nullptr;
    std::lock_guard lock(mutex_);
    mixer_.play(channel, std::move(c), loop, volume);
    idleFrames_ = 0;
}

void SdlAudioOutput::playOneShot(int channel, const AudioClipPtr& clip, float volume) {
    MixerClipPtr c = this->clip(clip);
    if (!c || !wake())
        return;
    std::lock_guard lock(mutex_);
    mixer_.playOneShot(channel, std::move(c), volume);
    idleFrames_ = 0;
}

void SdlAudioOutput::stop(int channel) {
    std::lock_guard lock(mutex_);
    mixer_.stop(channel);
}

void SdlAudioOutput::setVolume(int channel, float volume) {
    std::lock_guard lock(mutex_);
    mixer_.setVolume(channel, volume);
}

bool SdlAudioOutput::isPlaying(int channel) const {
    std::lock_guard lock(mutex_);
    return mixer_.isPlaying(channel);
}

} // namespace engine
