// WavFile: mono WAV files, as 16-bit PCM or as 4-bit IMA ADPCM (a quarter of the size, for the
// music loop).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

class WavFile {
public:
    enum class Encoding { Pcm16, ImaAdpcm };

    // Samples in [-1, 1] (clamped). The bytes of a whole file.
    static std::vector<std::uint8_t> encode(const std::vector<float>& samples, int sampleRate,
                                            Encoding encoding);
    static bool write(const std::string& path, const std::vector<std::uint8_t>& bytes);

    // ADPCM blocks of 512 bytes hold this many samples each.
    static constexpr int kBlockBytes = 512;
    static constexpr int kSamplesPerBlock = (kBlockBytes - 4) * 2 + 1;
};

} // namespace sounds
