// The committed sounds: written by the synthesiser, decodable, looping cleanly, none louder than
// the music.
#include "support/Processes.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sdltest;

namespace {

// Checks the committed WAV files in two ways: byte for byte against a fresh run of the
// synthesiser, and by measuring their decoded samples. The measuring tests turn a file into floats
// with decode() and then compare lengths, peaks, loudness, the loop's seam or pitch. A file that
// cannot be read or decoded yields an empty result instead of an error, so tests check for
// emptiness before relying on the data.
const char* kSounds[] = {"music", "click", "put", "win"};

std::string soundPath(const std::string& name) {
    return GAME_SOURCE_DIR "/assets/sounds/" + name + ".wav";
}

// A missing file gives an empty vector, the same as an empty file.
std::vector<char> bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> samples;
    // Counts every sample as one moment in time, which holds for mono; the clip test checks
    // channels separately.
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0.0; }
};

// Decoded by SDL, as the game's mixer decodes it.
Sound decode(const std::string& path) {
    Sound s;
    SDL_AudioSpec audio;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &audio, &buffer, &length))
        return s;
    s.rate = audio.freq;
    s.channels = audio.channels;
    // Other sample formats leave samples empty although rate and channels are set. Each
    // little-endian byte pair becomes one signed value: 0x00 0x80 is -32768, which scales to -1.0.
    if (audio.format == AUDIO_S16LSB)
        for (Uint32 i = 0; i + 1 < length; i += 2)
            s.samples.push_back(static_cast<float>(static_cast<Sint16>(buffer[i] | (buffer[i + 1] << 8))) /
                                32768.f);
    SDL_FreeWAV(buffer);
    return s;
}

float peak(const std::vector<float>& s) {
    float p = 0.f;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// Slides a 50 ms window in quarter-window hops and keeps the highest mean square; at 44100 Hz that
// is 2205 samples, moved by 551. The root is taken once at the end, as it does not change which
// window wins.
float loudestRms(const Sound& s) {
    const size_t window = static_cast<size_t>(s.rate / 20);
    double best = 0.0;
    for (size_t start = 0; start < s.samples.size(); start += window / 4) {
        double sum = 0.0;
        size_t n = 0;
        for (size_t i = start; i < std::min(s.samples.size(), start + window); ++i, ++n)
            sum += static_cast<double>(s.samples[i]) * s.samples[i];
        // A partial window at the end is left out, so a clip shorter than 50 ms returns 0.
        if (n == window)
            best = std::max(best, sum / static_cast<double>(n));
    }
    return static_cast<float>(std::sqrt(best));
}

TEST(Sounds, TheCommittedFilesAreWhatTheSynthesiserWrites) {
    const std::string folder = tempFolder("sounds");
    RunResult r = run(MAKE_SOUNDS_BINARY, {folder}, {});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : kSounds) {
        auto made = bytes(folder + "/" + name + ".wav");
        // Without this, two missing files would compare equal.
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_EQ(made, bytes(soundPath(name)))
            << name << ".wav is not what tools/sounds writes; run make_sounds";
    }
    std::filesystem::remove_all(folder);
}

TEST(Sounds, EachDecodesAsASmallMonoClipOfItsLength) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
        size_t maxBytes;
    } cases[] = {
        {"music", 8.0, 16.0, 200 * 1024},
        {"click", 0.02, 0.15, 16 * 1024},
        {"put", 0.08, 0.4, 32 * 1024},
        {"win", 0.6, 2.0, 96 * 1024},
    };
    for (const Case& c : cases) {
        Sound s = decode(soundPath(c.name));
        ASSERT_FALSE(s.samples.empty()) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(s.channels, 1) << c.name;
        EXPECT_GE(s.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(s.seconds(), c.maxSeconds) << c.name;
        EXPECT_GT(peak(s.samples), 0.1f) << c.name << " is all but silent";
        EXPECT_LE(std::filesystem::file_size(soundPath(c.name)), c.maxBytes) << c.name;
    }
}

// Peak catches a single sharp sample, the windowed RMS a sustained loud stretch; an effect must
// stay within the music on both.
TEST(Sounds, NoEffectIsLouderThanTheMusic) {
    Sound music = decode(soundPath("music"));
    ASSERT_FALSE(music.samples.empty());
    for (const char* name : {"click", "put", "win"}) {
        Sound s = decode(soundPath(name));
        EXPECT_LE(peak(s.samples), peak(music.samples)) << name;
        EXPECT_LE(loudestRms(s), loudestRms(music)) << name;
    }
}

TEST(Sounds, TheMusicLoopsWithoutAJump) {
    Sound music = decode(soundPath("music"));
    ASSERT_GT(music.samples.size(), 1000u);
    float largestStep = 0.f;
    for (size_t i = 1; i < music.samples.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(music.samples[i] - music.samples[i - 1]));
    // When looping, the last sample is followed by the first, so that step may be no bigger than
    // the largest one inside the music.
    const float seam = std::fabs(music.samples.front() - music.samples.back());
    EXPECT_LE(seam, largestStep) << "the end does not run on into the start";
    // No silence at either end either: the loop is a bed, not a clip with a pause.
    auto rms = [&](size_t from, size_t n) {
        double sum = 0.0;
        for (size_t i = from; i < from + n; ++i)
            sum += static_cast<double>(music.samples[i]) * music.samples[i];
        return std::sqrt(sum / static_cast<double>(n));
    };
    const size_t tenth = static_cast<size_t>(music.rate / 10);
    EXPECT_GT(rms(0, tenth), 0.01);
    EXPECT_GT(rms(music.samples.size() - tenth, tenth), 0.01);
}

TEST(Sounds, TheWinJingleIsThreeRisingNotes) {
    Sound win = decode(soundPath("win"));
    ASSERT_FALSE(win.samples.empty());
    // The pitch of each note from zero crossings just after it starts (notes 0.13 s apart).
    auto pitch = [&](double from) {
        // Measures from 0.02 to 0.11 s after the note's start, which ends before the next note at
        // 0.13 s. The third note reads up to 0.37 s, so the clip must be at least that long.
        const size_t a = static_cast<size_t>((from + 0.02) * win.rate),
                     b = static_cast<size_t>((from + 0.11) * win.rate);
        int crossings = 0;
        for (size_t i = a + 1; i < b; ++i)
            if ((win.samples[i - 1] < 0.f) != (win.samples[i] < 0.f))
                ++crossings;
        // A cycle crosses zero twice: 90 crossings in 0.09 s are 45 cycles, or 500 Hz.
        return crossings / 2.0 / (static_cast<double>(b - a) / win.rate);
    };
    const double first = pitch(0.0), second = pitch(0.13), third = pitch(0.26);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // A fifth is a 3:2 ratio; the tolerance accepts 1.38 to 1.62, leaving room for the coarse
    // counting of crossings.
    EXPECT_NEAR(third / first, 1.5, 0.12) << "a major triad's fifth over its root";
}

} // namespace
