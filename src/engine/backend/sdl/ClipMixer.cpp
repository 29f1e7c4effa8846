// ClipMixer: WAV decoding through SDL, voices, and the sum of a buffer.
#include "engine/backend/sdl/ClipMixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

// Decodes WAV files into 16-bit stereo clips and mixes the sounding ones into one output buffer.
// load() makes a clip; play() puts it on the channel's own voice, while playOneShot() puts it in a
// pool that all channels share. mix() has add() sum the voices into a 32-bit buffer and move them
// on, then clamps the sums to 16 bits. A voice may sound only with a clip of at least one frame:
// play() and playOneShot() check this, and add() relies on it.
size_t MixerClip::frames() const {
    return samples.size() / ClipMixer::kChannels;
}

MixerClipPtr ClipMixer::load(const std::string& file, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &data, &length)) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate) < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(data);
        return nullptr;
    }
    // The conversion works in place in a buffer len_mult times the input's size.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    // The work buffer now holds its own copy, so SDL's can be freed before any of the later
    // returns.
    std::memcpy(work.data(), data, length);
    SDL_FreeWAV(data);
    size_t converted = length;
    if (cvt.needed) {
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) < 0) {
            error = SDL_GetError();
            return nullptr;
        }
        converted = static_cast<size_t>(cvt.len_cvt);
    }
    auto clip = std::make_shared<MixerClip>();
    const size_t frame = sizeof(int16_t) * kChannels;
    // The division drops a trailing part of a frame: 4410 converted bytes at 4 a frame give 1102
    // frames, so 2204 samples.
    clip->samples.resize(converted / frame * kChannels);
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(int16_t));
    return clip;
}

int ClipMixer::steps(float volume) {
    // Infinities count as silence too, not as full volume. Past this check 0.5 gives 64 steps and
    // 2.0 gives 128.
    if (!std::isfinite(volume))
        return 0;
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * kMaxVolume));
}

ClipMixer::Voice* ClipMixer::voice(int channel) {
    if (channel < 0 || channel > kMaxChannel)
        return nullptr;
    // Growing may move the voices in memory, so a pointer from an earlier call must not be kept
    // across this one.
    if (static_cast<size_t>(channel) >= channels_.size())
        channels_.resize(static_cast<size_t>(channel) + 1);
    return &channels_[static_cast<size_t>(channel)];
}

const ClipMixer::Voice* ClipMixer::voice(int channel) const {
    // A channel past the table's end has never played anything, as both play() and playOneShot()
    // grow the table first.
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size())
        return nullptr;
    return &channels_[static_cast<size_t>(channel)];
}

void ClipMixer::play(int channel, MixerClipPtr clip, bool loop, float volume) {
    Voice* v = voice(channel);
    if (!v)
        return;
    // Has to come before the move below, which leaves `clip` empty.
    v->sounding = clip && clip->frames() > 0;
    v->clip = std::move(clip);
    v->position = 0;
    v->loop = loop;
    v->volume = steps(volume);
}

void ClipMixer::playOneShot(int channel, MixerClipPtr clip, float volume) {
    // voice() is called for its range check and to grow the table: isPlaying() gives up on a
    // channel outside it before looking at the one-shots.
    if (!voice(channel) || !clip || clip->frames() == 0)
        return;
    auto slot =
        std::find_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& o) { return !o.voice.sounding; });
    if (slot == oneShots_.end())
        slot = std::min_element(oneShots_.begin(), oneShots_.end(),
                                [](const OneShot& a, const OneShot& b) { return a.start < b.start; });
    slot->voice = Voice{std::move(clip), 0, steps(volume), false, true};
    slot->owner = channel;
    slot->start = ++started_;
}

void ClipMixer::stop(int channel) {
    if (Voice* v = voice(channel))
        v->sounding = false;
    for (OneShot& o : oneShots_)
        if (o.owner == channel) {
            o.voice.sounding = false;
            o.owner = -1;
        }
}

void ClipMixer::setVolume(int channel, float volume) {
    if (Voice* v = voice(channel))
        v->volume = steps(volume);
}

bool ClipMixer::isPlaying(int channel) const {
    const Voice* v = voice(channel);
    if (!v)
        return false;
    if (v->sounding)
        return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [channel](const OneShot& o) { return o.owner == channel && o.voice.sounding; });
}

bool ClipMixer::silent() const {
    return std::none_of(channels_.begin(), channels_.end(), [](const Voice& v) { return v.sounding; }) &&
           std::none_of(oneShots_.begin(), oneShots_.end(),
                        [](const OneShot& o) { return o.voice.sounding; });
}

void ClipMixer::add(Voice& v, size_t frames) {
    if (!v.sounding)
        return;
    const std::vector<int16_t>& samples = v.clip->samples;
    const size_t length = v.clip->frames();
    size_t done = 0;
    // Each pass runs to the end of the buffer or of the clip, whichever is nearer. A looping clip
    // of 100 frames at position 90 fills a 256-frame buffer with 10, 100, 100 and 46 frames, and
    // stands at 46 afterwards. A clip of no frames would never get out of this loop.
    while (done < frames) {
        const size_t n = std::min(frames - done, length - v.position);
        const int16_t* from = samples.data() + v.position * kChannels;
        int32_t* to = sum_.data() + done * kChannels;
        // Each voice scaled on its own, as a sum of separately attenuated clips.
        for (size_t i = 0; i < n * kChannels; ++i)
            to[i] += from[i] * v.volume / kMaxVolume;
        done += n;
        v.position += n;
        if (v.position == length) {
            v.position = 0;
            if (!v.loop) {
                v.sounding = false;
                return;
            }
        }
    }
}

void ClipMixer::mix(int16_t* out, size_t frames) {
    sum_.assign(frames * kChannels, 0);
    for (Voice& v : channels_)
        add(v, frames);
    for (OneShot& o : oneShots_) {
        add(o.voice, frames);
        if (!o.voice.sounding)
            o.owner = -1;
    }
    // Clamped only once all voices are in, so that opposite peaks can cancel: 30000 + 10000 -
    // 15000 gives 25000, while 30000 + 10000 gives 32767.
    for (size_t i = 0; i < frames * kChannels; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum_[i], std::numeric_limits<int16_t>::min(),
                                                          std::numeric_limits<int16_t>::max()));
}

} // namespace engine
