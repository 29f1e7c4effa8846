// ClipMixer: the game's own mixer of decoded WAV clips, one voice per engine channel plus a small
// pool of one-shots, mixed into a buffer of signed 16-bit stereo frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A clip decoded whole into the mixer's format (short clips, and a music loop that must restart
// without a gap): interleaved frames of kChannels samples at kRate.
struct MixerClip {
    std::vector<int16_t> samples;
    size_t frames() const;
};
using MixerClipPtr = std::shared_ptr<const MixerClip>;

// Not thread-safe: the device's callback and the main thread share it under one lock.
class ClipMixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kMaxVolume = 128;
    // Voices kept for one-shots: when all sound, a new one takes the one that started first.
    static constexpr int kOneShotVoices = 8;
    // Engine channels beyond this are refused (a channel is a small number per live source).
    static constexpr int kMaxChannel = 4096;

    // Reads a WAV file (PCM or ADPCM, any rate and channel count) and converts it to the mixer's
    // format; null, with the reason in `error`, when it cannot.
    static MixerClipPtr load(const std::string& file, std::string& error);
    // A volume in [0, 1] as the mixer's steps (0 to kMaxVolume); anything else is clamped, and a
    // value that is not a number is silence.
    static int steps(float volume);

    // Starts `clip` on `channel` from its first frame, cutting what the channel played (not its
    // one-shots); a null clip only cuts.
    void play(int channel, MixerClipPtr clip, bool loop, float volume);
    void playOneShot(int channel, MixerClipPtr clip, float volume);
    // Silences the channel's clip and its one-shots.
    void stop(int channel);
    void setVolume(int channel, float volume);
    bool isPlaying(int channel) const;
    // True when no voice sounds at all.
    bool silent() const;

    // Writes `frames` frames (frames * kChannels samples) of every sounding voice, summed and
    // clipped, and moves each voice on; a clip that ends falls silent, a looping one wraps
    // within the same buffer.
    void mix(int16_t* out, size_t frames);

private:
    struct Voice {
        MixerClipPtr clip;
        size_t position = 0; // next frame
        int volume = kMaxVolume;
        bool loop = false;
        bool sounding = false;
    };
    struct OneShot {
        Voice voice;
        int owner = -1;     // the engine channel it belongs to
        unsigned start = 0; // order of starting, to find the one that started first
    };
    Voice* voice(int channel); // grows the table; null for a channel out of range
    const Voice* voice(int channel) const;
    void add(Voice& v, size_t frames);

    std::vector<Voice> channels_;
    std::array<OneShot, kOneShotVoices> oneShots_{};
    unsigned started_ = 0;
    std::vector<int32_t> sum_; // the mix before clipping, kept between calls
};

} // namespace engine
