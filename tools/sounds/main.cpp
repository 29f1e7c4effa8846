// make_sounds: writes the game's sounds into assets/sounds (or the folder given): music.wav (the
// looping bed, IMA ADPCM), click.wav, put.wav and win.wav (16-bit PCM), all mono at 22050 Hz.
#include "sounds/Synth.hpp"
#include "sounds/WavFile.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

// Synthesises the sounds, scales the effects against the music, then encodes and writes each one.
// The music is made first because it is the loudness reference for the rest. Exit codes are 2 for
// bad arguments, 1 if a file could not be written and 0 otherwise.
int main(int argc, char** argv) {
    using sounds::Synth;
    using sounds::WavFile;
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::fprintf(stderr, "Usage: make_sounds [output folder, default %s/assets/sounds]\n",
                     GAME_SOURCE_DIR);
        return 2;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : GAME_SOURCE_DIR "/assets/sounds";
    std::error_code ec;
    // With an error code this does not throw; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(folder, ec);

    const std::vector<float> music = Synth::music();
    struct Output {
        const char* name;
        std::vector<float> samples;
        WavFile::Encoding encoding;
    };
    // The music must stay first, as the loop recognises it by position.
    Output outputs[] = {
        {"music.wav", music, WavFile::Encoding::ImaAdpcm},
        {"click.wav", Synth::click(), WavFile::Encoding::Pcm16},
        {"put.wav", Synth::put(), WavFile::Encoding::Pcm16},
        {"win.wav", Synth::win(), WavFile::Encoding::Pcm16},
    };
    int status = 0;
    for (Output& o : outputs) {
        // Matching the music to itself would shrink it by the 0.97 margin.
        if (&o != &outputs[0])
            Synth::matchTo(o.samples, music);
        const std::string path = (folder / o.name).string();
        const auto bytes = WavFile::encode(o.samples, Synth::kSampleRate, o.encoding);
        if (!WavFile::write(path, bytes)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            status = 1;
            // One failure does not stop the remaining files.
            continue;
        }
        std::printf("%s: %.2f s, %zu bytes\n", path.c_str(),
                    static_cast<double>(o.samples.size()) / Synth::kSampleRate, bytes.size());
    }
    return status;
}
