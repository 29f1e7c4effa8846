// SdlAudioOutput: device opening, chunk cache, channel mapping and the one-shot pool.
#include "engine/backend/sdl/SdlAudioOutput.hpp"

#include "engine/core/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace engine {

namespace {
int mixVolume(float volume) {
    // A NaN would pass through the clamp and has no defined integer result; infinities also give
    // silence. With a maximum of 128, a volume of 0.5 becomes 64.
    if (!std::isfinite(volume))
        return 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}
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
    // The subsystem is started before silenceAlsaErrors() so that SDL has had the chance to load
    // ALSA, and the handler is in place when the mixer opens the device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("No audio device (") + SDL_GetError() + "); the game plays silently");
        return nullptr;
    }
    silenceAlsaErrors();
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::warning(std::string("No audio device (") + Mix_GetError() + "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    // Sixteen mixer channels to begin with: 0 to 7 are the one-shot pool, and engine channel 0 is
    // mixer channel 8.
    out->allocated_ = Mix_AllocateChannels(kOneShotChannels + 8);
    Mix_ReserveChannels(out->allocated_);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Playback stops before the chunks are freed, and the chunks are freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk)
            Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioOutput::chunk(const AudioClipPtr& clip) {
    if (!clip)
        return nullptr;
    auto it = chunks_.find(clip->path);
    if (it != chunks_.end())
        return it->second;
    Mix_Chunk* c = clip->filePath.empty() ? nullptr : Mix_LoadWAV(clip->filePath.c_str());
    if (!c)
        Log::warning("Audio: cannot load the clip " + clip->path + " (" +
                     (clip->filePath.empty() ? std::string("no file") : std::string(Mix_GetError())) + ")");
    // A failure is stored as null too, so the file is not tried again and the warning is not
    // repeated.
    chunks_[clip->path] = c;
    return c;
}

int SdlAudioOutput::mixerChannel(int channel) {
    if (channel < 0 || channel > 4096)
        return -1;
    int wanted = kOneShotChannels + channel + 1;
    // Engine channel 20 needs 29 mixer channels; with 16 allocated, doubling gives 32, which
    // leaves room for later channels.
    if (wanted > allocated_) {
        allocated_ = Mix_AllocateChannels(std::max(wanted, allocated_ * 2));
        Mix_ReserveChannels(allocated_);
    }
    return kOneShotChannels + channel;
}

void SdlAudioOutput::play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
    int m = mixerChannel(channel);
    if (m < 0)
        return;
    // The old clip stops before the new one is looked up, so a null or unloadable clip leaves the
    // channel silent.
    Mix_HaltChannel(m);
    Mix_Chunk* c = chunk(clip);
    if (!c)
        return;
    Mix_Volume(m, mixVolume(volume));
    Mix_PlayChannel(m, c, loop ? -1 : 0);
}

void SdlAudioOutput::playOneShot(int channel, const AudioClipPtr& clip, float volume) {
    // Only the validity check matters here, since the sound plays in the pool and not on the
    // channel's own mixer channel.
    if (mixerChannel(channel) < 0)
        return;
    Mix_Chunk* c = chunk(clip);
    if (!c)
        return;
    // A free pool channel, or else the one whose sound started longest ago.
    int slot = -1;
    for (int i = 0; i < kOneShotChannels && slot < 0; ++i)
        if (!Mix_Playing(i))
            slot = i;
    // The counter grows with each one-shot, so the smallest age marks the oldest; playing on that
    // slot replaces its sound.
    if (slot < 0)
        slot =
            static_cast<int>(std::min_element(oneShotAge_.begin(), oneShotAge_.end()) - oneShotAge_.begin());
    oneShotOwner_[slot] = channel;
    oneShotAge_[slot] = ++oneShotCounter_;
    Mix_Volume(slot, mixVolume(volume));
    Mix_PlayChannel(slot, c, 0);
}

void SdlAudioOutput::stop(int channel) {
    int m = mixerChannel(channel);
    if (m < 0)
        return;
    Mix_HaltChannel(m);
    // A slot keeps its owner after its sound ends, so this may also halt a slot that is already
    // quiet, which does nothing.
    for (int i = 0; i < kOneShotChannels; ++i)
        if (oneShotOwner_[i] == channel) {
            Mix_HaltChannel(i);
            oneShotOwner_[i] = -1;
        }
}

void SdlAudioOutput::setVolume(int channel, float volume) {
    int m = mixerChannel(channel);
    if (m < 0)
        return;
    // One-shots that are already sounding keep the volume they started with.
    Mix_Volume(m, mixVolume(volume));
}

bool SdlAudioOutput::isPlaying(int channel) const {
    // A channel beyond those allocated has never been played on, so the query answers without
    // growing the mixer.
    if (channel < 0 || kOneShotChannels + channel >= allocated_)
        return false;
    if (Mix_Playing(kOneShotChannels + channel))
        return true;
    // The owner alone is not enough, as it outlasts the sound; the slot must also be playing.
    for (int i = 0; i < kOneShotChannels; ++i)
        if (oneShotOwner_[i] == channel && Mix_Playing(i))
            return true;
    return false;
}

} // namespace engine
