// Synth: additive tones with envelopes, a seeded noise source, and loudness matching.
#include "sounds/Synth.hpp"

#include "sounds/WavFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = Synth::kSampleRate;

// The same noise every run.
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.f;
    }
};

struct Partial {
    double ratio;     // of the fundamental
    double amplitude; // relative
    double decay;     // seconds to fall to 1/e; 0: no decay
};

// Adds a tone starting at `start` seconds. With `wrap`, samples past the end go round to the start
// (for the music loop); otherwise they are dropped.
void addTone(std::vector<float>& out, double start, double frequency, double length, double amplitude,
             double attack, double release, const std::vector<Partial>& partials, bool wrap,
             double detune = 0.0) {
    const auto n = static_cast<long>(out.size());
    const long first = std::lround(start * kRate);
    const long count = std::lround((length + release) * kRate);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = t < attack ? t / attack : 1.0;
        if (t > length)
            env *= std::max(0.0, 1.0 - (t - length) / release);
        env = env * env * (3.0 - 2.0 * env); // smooth corners
        double v = 0.0;
        for (const Partial& p : partials) {
            const double decay = p.decay > 0.0 ? std::exp(-t / p.decay) : 1.0;
            v += p.amplitude * decay * std::sin(2.0 * kPi * frequency * (1.0 + detune) * p.ratio * t);
        }
        long at = first + i;
        if (wrap)
            at %= n;
        else if (at >= n)
            break;
        out[static_cast<size_t>(at)] += static_cast<float>(amplitude * env * v);
    }
}

void normalisePeak(std::vector<float>& s, float target) {
    const float p = Synth::peak(s);
    if (p > 0.f)
        for (float& v : s)
            v *= target / p;
}

// A few milliseconds of fade at the ends, so an effect never starts or stops on a step.
void fadeEnds(std::vector<float>& s, double seconds) {
    const auto n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= f;
        s[s.size() - 1 - i] *= f;
    }
}

std::vector<float> silence(double seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.f);
}

} // namespace

int Synth::musicLength() {
    return 232 * WavFile::kSamplesPerBlock;
}

std::vector<float> Synth::music() {
    std::vector<float> out(static_cast<size_t>(musicLength()), 0.f);
    const double beat = static_cast<double>(musicLength()) / kRate / 16.0; // four bars of four beats
    const double chords[4][4] = {
        {130.81, 164.81, 196.00, 246.94}, // C major seventh
        {110.00, 130.81, 164.81, 196.00}, // A minor seventh
        {87.31, 110.00, 130.81, 164.81},  // F major seventh
        {98.00, 123.47, 146.83, 164.81},  // G sixth
    };
    const std::vector<Partial> pad = {{1.0, 1.0, 0.0}, {2.0, 0.22, 0.0}, {3.0, 0.05, 0.0}};
    const std::vector<Partial> pluck = {
        {1.0, 1.0, 0.45}, {2.0, 0.25, 0.2}, {3.0, 0.11, 0.12}, {5.0, 0.03, 0.06}};
    const std::vector<Partial> bass = {{1.0, 1.0, 0.9}, {2.0, 0.15, 0.4}};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 4 * beat;
        for (double f : chords[bar]) {
            addTone(out, t0, f, 4 * beat - 0.2, 0.05, 0.7, 1.4, pad, true, -0.0015);
            addTone(out, t0, f, 4 * beat - 0.2, 0.05, 0.7, 1.4, pad, true, 0.0015);
        }
        for (int step = 0; step < 8; ++step)
            addTone(out, t0 + step * beat / 2.0, chords[bar][pattern[step]] * 2.0, 0.5,
                    0.09 * (step % 2 ? 0.8 : 1.0), 0.006, 0.4, pluck, true);
        addTone(out, t0, chords[bar][0] / 2.0, 1.6 * beat, 0.16, 0.02, 0.5, bass, true);
        addTone(out, t0 + 2 * beat, chords[bar][0] / 2.0, 1.6 * beat, 0.12, 0.02, 0.5, bass, true);
    }
    normalisePeak(out, 0.5f);
    return out;
}

std::vector<float> Synth::click() {
    std::vector<float> out = silence(0.05);
    Noise noise;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(0.8 * std::exp(-t / 0.007) * std::sin(2 * kPi * 2300 * t) +
                                    0.45 * std::exp(-t / 0.012) * std::sin(2 * kPi * 1150 * t) +
                                    0.25 * std::exp(-t / 0.002) * noise.next());
    }
    fadeEnds(out, 0.002);
    return out;
}

std::vector<float> Synth::put() {
    std::vector<float> out = silence(0.2);
    Noise noise;
    float low = 0.f;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The body of a small wooden block: a few inharmonic modes that die fast, the lowest
        // gliding down a little as a struck block does.
        const double glide = 1.0 + 0.06 * std::exp(-t / 0.01);
        double v = 1.0 * std::exp(-t / 0.055) * std::sin(2 * kPi * 340 * glide * t) +
                   0.55 * std::exp(-t / 0.032) * std::sin(2 * kPi * 810 * t) +
                   0.30 * std::exp(-t / 0.018) * std::sin(2 * kPi * 1430 * t) +
                   0.12 * std::exp(-t / 0.009) * std::sin(2 * kPi * 2620 * t);
        low += 0.25f * (noise.next() - low); // the knock: softened noise for a few milliseconds
        v += 0.6 * std::exp(-t / 0.003) * low;
        out[i] = static_cast<float>(v);
    }
    fadeEnds(out, 0.002);
    return out;
}

std::vector<float> Synth::win() {
    std::vector<float> out = silence(1.3);
    const double notes[3] = {523.25, 659.25, 783.99}; // C, E, G
    const std::vector<Partial> bell = {
        {1.0, 1.0, 0.5}, {2.0, 0.35, 0.25}, {3.0, 0.12, 0.15}, {4.2, 0.05, 0.08}};
    for (int i = 0; i < 3; ++i) {
        const bool last = i == 2;
        addTone(out, 0.13 * i, notes[i], last ? 0.7 : 0.25, last ? 1.0 : 0.8, 0.004, last ? 0.35 : 0.2, bell,
                false);
    }
    addTone(out, 0.26, notes[0] * 2.0, 0.5, 0.25, 0.01, 0.3, {{1.0, 1.0, 0.3}}, false); // sparkle above
    fadeEnds(out, 0.01);
    return out;
}

float Synth::peak(const std::vector<float>& s) {
    float p = 0.f;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

float Synth::loudestRms(const std::vector<float>& s) {
    const size_t window = static_cast<size_t>(0.05 * kRate);
    if (s.empty())
        return 0.f;
    double best = 0.0, sum = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (i >= window)
            sum -= static_cast<double>(s[i - window]) * s[i - window];
        best = std::max(best, sum / static_cast<double>(std::min(i + 1, window)));
    }
    return static_cast<float>(std::sqrt(best));
}

void Synth::matchTo(std::vector<float>& effect, const std::vector<float>& music) {
    const float p = peak(effect), r = loudestRms(effect);
    if (p <= 0.f || r <= 0.f)
        return;
    // A little under the music, so rounding in the files cannot tip it over.
    const float gain = 0.97f * std::min(peak(music) / p, loudestRms(music) / r);
    for (float& v : effect)
        v *= gain;
}

} // namespace sounds
