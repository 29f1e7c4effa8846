// The game's clip mixer without a device: the committed sounds decoded and mixed into buffers.
#include "engine/backend/sdl/ClipMixer.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

using engine::ClipMixer;
using engine::MixerClipPtr;

namespace {

// Decodes the game's own sound files, plays them on a ClipMixer and compares what it writes with
// the clips' samples, number by number. A later call of mix() goes on where the last one stopped,
// so the frames already mixed give the offset at which a clip is expected next. Samples are
// interleaved: frame f starts at index f * kChannels. kChannels counts the sides of a frame and
// has nothing to do with the channel numbers given to play() and stop(), which say where a sound
// plays.
constexpr int kChannels = ClipMixer::kChannels;

MixerClipPtr load(const std::string& name) {
    std::string error;
    MixerClipPtr clip =
        ClipMixer::load(std::string(GAME_SOURCE_DIR) + "/assets/sounds/" + name + ".wav", error);
    EXPECT_TRUE(clip) << name << ": " << error;
    return clip;
}

// `frames` frames of the mixer, asked for in pieces of `piece` frames as a device would.
std::vector<int16_t> mix(ClipMixer& mixer, size_t frames, size_t piece = 1000) {
    std::vector<int16_t> out(frames * kChannels, 12345); // anything not written shows
    // The last piece is cut to what is left: 2500 frames in pieces of 1000 are asked for as 1000,
    // 1000 and 500. With a piece of 0 the loop would not end.
    for (size_t done = 0; done < frames; done += piece)
        mixer.mix(out.data() + done * kChannels, std::min(piece, frames - done));
    return out;
}

// fromFrame counts frames, not samples. An empty range passes as silent, so callers mix some
// frames beyond the point they check.
bool allZero(const std::vector<int16_t>& samples, size_t fromFrame = 0) {
    return std::all_of(samples.begin() + static_cast<long>(fromFrame * kChannels), samples.end(),
                       [](int16_t s) { return s == 0; });
}

// The clip's samples, scaled as one voice at `steps` of the mixer's volume.
int16_t scaled(const MixerClipPtr& clip, size_t index, int steps = ClipMixer::kMaxVolume) {
    // The product is an int and so has room beyond 16 bits, and the division drops the fraction
    // towards zero: -5 at 64 of 128 steps gives -2.
    return static_cast<int16_t>(clip->samples[index] * steps / ClipMixer::kMaxVolume);
}

TEST(ClipMixer, EachSoundDecodesToTheMixersFormatAtItsLength) {
    for (const char* name : {"music", "click", "put", "win"}) {
        const std::string path = std::string(GAME_SOURCE_DIR) + "/assets/sounds/" + name + ".wav";
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        ASSERT_TRUE(SDL_LoadWAV(path.c_str(), &spec, &data, &length)) << name << ": " << SDL_GetError();
        // Length in bytes, divided by bytes per sample, channels and rate: 176400 bytes of 16-bit
        // stereo at 44100 Hz last 1 s.
        const double seconds =
            static_cast<double>(length) / (SDL_AUDIO_BITSIZE(spec.format) / 8) / spec.channels / spec.freq;
        SDL_FreeWAV(data);
        MixerClipPtr clip = load(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples.size() % kChannels, 0u) << name;
        EXPECT_NEAR(static_cast<double>(clip->frames()) / ClipMixer::kRate, seconds, 0.005) << name;
        // Mono files reach both sides alike.
        for (size_t i = 0; i < clip->frames(); i += 97)
            ASSERT_EQ(clip->samples[i * 2], clip->samples[i * 2 + 1]) << name << " frame " << i;
    }
}

TEST(ClipMixer, AFileThatIsNoWavIsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(ClipMixer::load(std::string(GAME_SOURCE_DIR) + "/assets/sounds/nothing-here.wav", error));
    EXPECT_FALSE(error.empty());
    // Cleared, or the first file's reason would satisfy the second check.
    error.clear();
    EXPECT_FALSE(ClipMixer::load(std::string(GAME_SOURCE_DIR) + "/CMakeLists.txt", error));
    EXPECT_FALSE(error.empty());
}

TEST(ClipMixer, AClipPlaysAsDecodedAndFallsSilentAtItsEnd) {
    MixerClipPtr click = load("click");
    ClipMixer mixer;
    mixer.play(0, click, false, 1.f);
    EXPECT_TRUE(mixer.isPlaying(0));
    EXPECT_FALSE(mixer.isPlaying(1));
    const size_t length = click->frames();
    std::vector<int16_t> out = mix(mixer, length + 3000, 333);
    EXPECT_TRUE(std::equal(click->samples.begin(), click->samples.end(), out.begin()));
    EXPECT_TRUE(allZero(out, length)) << "nothing after the clip's end";
    EXPECT_FALSE(mixer.isPlaying(0));
    EXPECT_TRUE(mixer.silent());
}

TEST(ClipMixer, TheChannelIsStillPlayingUntilItsLastFrameIsMixed) {
    MixerClipPtr put = load("put");
    ClipMixer mixer;
    mixer.play(2, put, false, 1.f);
    // Leaves one frame unmixed, the boundary between playing and ended.
    mix(mixer, put->frames() - 1);
    EXPECT_TRUE(mixer.isPlaying(2));
    mix(mixer, 1);
    EXPECT_FALSE(mixer.isPlaying(2));
}

TEST(ClipMixer, OverlappingClipsAreSummedAndClipped) {
    MixerClipPtr put = load("put"), win = load("win");
    ClipMixer mixer;
    mixer.play(0, put, false, 1.f);
    mixer.play(1, win, false, 1.f);
    mixer.playOneShot(0, win, 1.f); // the same jingle a second time, over the piece sound
    const size_t frames = std::max(put->frames(), win->frames());
    std::vector<int16_t> out = mix(mixer, frames + 100, 777);
    for (size_t i = 0; i < frames * kChannels; ++i) {
        int sum = (i < put->samples.size() ? put->samples[i] : 0) +
                  2 * (i < win->samples.size() ? win->samples[i] : 0);
        // Clipped once, after the whole sum: for put -20000 and win 20000 the result is 20000,
        // while clipping the two jingles first would leave 32767 - 20000 = 12767.
        sum = std::clamp(sum, -32768, 32767);
        ASSERT_EQ(out[i], sum) << "sample " << i;
    }
    EXPECT_TRUE(allZero(out, frames));
}

TEST(ClipMixer, TheMusicLoopWrapsWithoutAGapOrAJump) {
    MixerClipPtr music = load("music");
    ClipMixer mixer;
    mixer.play(0, music, true, 1.f);
    const size_t length = music->frames();
    // Pieces that do not divide the clip: the wrap falls inside a buffer.
    std::vector<int16_t> out = mix(mixer, 2 * length + 5000, 2047);
    EXPECT_TRUE(mixer.isPlaying(0));
    // The reads end exactly at the buffer's end, 2 * length + 5000 frames in. This compares the
    // loop only with itself; the check after it ties the first turn to the clip.
    for (size_t i = 0; i < (length + 5000) * kChannels; ++i)
        ASSERT_EQ(out[i + length * kChannels], out[i]) << "frame " << i / kChannels << " after the wrap";
    EXPECT_TRUE(std::equal(music->samples.begin(), music->samples.end(), out.begin()));
}

TEST(ClipMixer, VolumeScalesEachVoiceFromTheNextFrame) {
    MixerClipPtr music = load("music");
    ClipMixer mixer;
    mixer.play(0, music, true, 0.5f);
    std::vector<int16_t> half = mix(mixer, 4000);
    for (size_t i = 0; i < half.size(); ++i)
        ASSERT_EQ(half[i], scaled(music, i, 64)) << i;
    mixer.setVolume(0, 0.25f);
    std::vector<int16_t> quarter = mix(mixer, 4000);
    // half.size() samples were used up before, so the quarter volume is compared further on in the
    // clip: a change of volume does not restart it.
    for (size_t i = 0; i < quarter.size(); ++i)
        ASSERT_EQ(quarter[i], scaled(music, i + half.size(), 32)) << i;
    mixer.setVolume(0, 0.f);
    EXPECT_TRUE(allZero(mix(mixer, 4000)));
    EXPECT_TRUE(mixer.isPlaying(0)) << "silent, but still playing on";
}

TEST(ClipMixer, VolumesOutsideTheRangeAreClampedAndNotANumberIsSilence) {
    // Volumes become steps of 128, rounded to the nearest: 0.999 * 128 = 127.87 gives 128, and
    // 0.001 * 128 = 0.13 gives 0. A clamp alone would let NaN through, as comparisons with it are
    // false; infinity also goes to 0 and not to the top as 7 does.
    struct Case {
        float volume;
        int steps;
    } cases[] = {{0.f, 0},
                 {1.f, 128},
                 {0.5f, 64},
                 {-1.f, 0},
                 {7.f, 128},
                 {0.001f, 0},
                 {0.999f, 128},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ClipMixer::steps(c.volume), c.steps) << c.volume;
}

TEST(ClipMixer, StopSilencesTheChannelAndItsOneShotsOnly) {
    MixerClipPtr music = load("music"), win = load("win");
    ClipMixer mixer;
    mixer.play(1, music, true, 1.f);
    mixer.playOneShot(1, win, 1.f);
    mixer.playOneShot(2, win, 1.f);
    mix(mixer, 500);
    mixer.stop(1);
    EXPECT_FALSE(mixer.isPlaying(1));
    EXPECT_TRUE(mixer.isPlaying(2));
    std::vector<int16_t> out = mix(mixer, 1000);
    // 500 frames went by before the stop, so the jingle is expected from its frame 500, at full
    // volume and with nothing added to it.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], win->samples[i + 500 * kChannels]) << "only channel 2's jingle goes on";
    mixer.stop(2);
    EXPECT_TRUE(allZero(mix(mixer, 1000)));
    EXPECT_TRUE(mixer.silent());
}

TEST(ClipMixer, PlayingAgainRestartsTheChannelWithTheNewClip) {
    MixerClipPtr put = load("put"), click = load("click");
    ClipMixer mixer;
    mixer.play(0, put, false, 1.f);
    mix(mixer, 700);
    mixer.play(0, click, false, 1.f);
    // The output is as long as the piece sound, so the silence check after the click needs the
    // click to be the shorter of the two.
    std::vector<int16_t> out = mix(mixer, put->frames());
    EXPECT_TRUE(std::equal(click->samples.begin(), click->samples.end(), out.begin()))
        << "the click from its start";
    EXPECT_TRUE(allZero(out, click->frames())) << "the piece sound was cut";
    mixer.play(0, put, false, 1.f);
    mixer.play(0, nullptr, false, 1.f);
    EXPECT_FALSE(mixer.isPlaying(0)) << "no clip: only the cut";
}

TEST(ClipMixer, ANewOneShotOverAFullPoolTakesTheOldestOne) {
    MixerClipPtr music = load("music"), click = load("click");
    ClipMixer mixer;
    // One one-shot per channel fills the pool, so isPlaying() tells which of them gave way.
    // Channel 20 must lie above those filled here, and the music must outlast the click for
    // channel 1 to play on at the end.
    for (int channel = 0; channel < ClipMixer::kOneShotVoices; ++channel)
        mixer.playOneShot(channel, music, 1.f);
    mixer.playOneShot(20, click, 1.f);
    EXPECT_FALSE(mixer.isPlaying(0)) << "the first one-shot gave its voice up";
    for (int channel = 1; channel < ClipMixer::kOneShotVoices; ++channel)
        EXPECT_TRUE(mixer.isPlaying(channel)) << channel;
    EXPECT_TRUE(mixer.isPlaying(20));
    mix(mixer, click->frames());
    EXPECT_FALSE(mixer.isPlaying(20)) << "a one-shot ends with its clip";
    EXPECT_TRUE(mixer.isPlaying(1));
}

TEST(ClipMixer, ChannelsOutOfRangeDoNothing) {
    MixerClipPtr click = load("click");
    ClipMixer mixer;
    for (int channel : {-1, -100, ClipMixer::kMaxChannel + 1}) {
        mixer.play(channel, click, true, 1.f);
        mixer.playOneShot(channel, click, 1.f);
        mixer.setVolume(channel, 0.5f);
        mixer.stop(channel);
        EXPECT_FALSE(mixer.isPlaying(channel)) << channel;
    }
    EXPECT_TRUE(mixer.silent());
    mixer.play(40, click, true, 1.f);
    EXPECT_TRUE(mixer.isPlaying(40)) << "channels beyond the first few are made on demand";
    EXPECT_FALSE(mixer.isPlaying(39));
}

} // namespace
