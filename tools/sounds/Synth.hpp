// Synth: the game's sounds, made from sine partials, noise and envelopes, the same every run.
#pragma once

#include <vector>

namespace sounds {

class Synth {
public:
    static constexpr int kSampleRate = 22050;
    // The music loop's length in samples: a whole number of ADPCM blocks, so the file decodes to
    // exactly the loop and restarts without a gap.
    static int musicLength();

    // A soft looping bed: four bars of gentle chords with a plucked arpeggio; the last bar's
    // tails wrap round into the first, so the seam cannot be heard.
    static std::vector<float> music();
    // A short, soft click for buttons.
    static std::vector<float> click();
    // A wooden "tock" for a piece that settles on the board.
    static std::vector<float> put();
    // A bright three-note rising jingle for a win.
    static std::vector<float> win();

    // Peak and the loudest 50 ms stretch (RMS) of a sound.
    static float peak(const std::vector<float>& s);
    static float loudestRms(const std::vector<float>& s);
    // Scales an effect so that neither its peak nor its loudest stretch exceeds the music's.
    static void matchTo(std::vector<float>& effect, const std::vector<float>& music);
};

} // namespace sounds
