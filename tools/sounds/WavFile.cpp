// WavFile: RIFF headers, PCM samples, and an IMA ADPCM encoder that tracks the decoder's state.
#include "sounds/WavFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sounds {

namespace {

// Builds a whole WAV file in memory and then saves it. Samples are turned into 16-bit integers and
// gathered in a data buffer, either directly or as 4-bit codes. Only then is the header written,
// because its size fields depend on that buffer. The two tables drive the codes: the first gives
// the step for the current index, the second says how far each code moves that index.
const int kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Low byte first, as RIFF requires. Negative values come out as two's complement: -2 gives FE FF.
void put16(std::vector<std::uint8_t>& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// Scaling by 32767 keeps the range symmetric, so -1 becomes -32767 and -32768 is never produced.
int toPcm(float s) {
    return static_cast<int>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
}

// What a decoder knows after each code: its last output and its place in the step table. Both must
// change exactly as the decoder changes them, or the error grows through the block.
struct AdpcmState {
    int predictor = 0;
    int index = 0;

    // Encodes one sample the way the decoder will reconstruct it.
    int encode(int sample) {
        const int step = kStepTable[index];
        int diff = sample - predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        // The three magnitude bits stand for step, step/2 and step/4; this extra eighth is what
        // the decoder adds for rounding. From predictor 0 and index 0 (step 7), sample 10 sets
        // bits 4 and 2: code 6, delta 0 + 7 + 3 = 10, and the index rises to 6.
        int delta = step >> 3;
        if (diff >= step) {
            code |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step >> 1) {
            code |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        if (diff >= step >> 2) {
            code |= 1;
            delta += step >> 2;
        }
        // Moves by the quantised delta, not to the true sample, so the next difference also
        // corrects this one's error.
        predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, 88);
        return code;
    }
};

} // namespace

std::vector<std::uint8_t> WavFile::encode(const std::vector<float>& samples, int sampleRate,
                                          Encoding encoding) {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> out;
    const auto count = static_cast<std::uint32_t>(samples.size());
    if (encoding == Encoding::Pcm16) {
        for (float s : samples)
            put16(data, toPcm(s));
        putTag(out, "RIFF");
        // Counts all that follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
        // header, then the samples.
        put32(out, 36 + static_cast<std::uint32_t>(data.size()));
        putTag(out, "WAVE");
        putTag(out, "fmt ");
        put32(out, 16);
        put16(out, 1); // PCM
        put16(out, 1); // mono
        put32(out, static_cast<std::uint32_t>(sampleRate));
        put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
        put16(out, 2);
        put16(out, 16);
    } else {
        // Each block: the first sample in full with the step index, then two samples per byte.
        AdpcmState state;
        for (size_t start = 0; start < samples.size(); start += kSamplesPerBlock) {
            const size_t end = std::min(samples.size(), start + kSamplesPerBlock);
            state.predictor = toPcm(samples[start]);
            put16(data, state.predictor);
            data.push_back(static_cast<std::uint8_t>(state.index));
            data.push_back(0);
            // Mono blocks hold the samples in order, two to a byte, the earlier in the low nibble.
            std::vector<std::uint8_t> nibbles(kBlockBytes - 4, 0);
            for (size_t i = start + 1; i < start + kSamplesPerBlock; ++i) {
                // A short last block is filled up by repeating the predictor, since every block
                // must have its full size.
                const int s = i < end ? toPcm(samples[i]) : state.predictor;
                const int code = state.encode(s);
                const size_t k = i - start - 1;
                const size_t byte = k / 2;
                nibbles[byte] |= static_cast<std::uint8_t>(k % 2 ? code << 4 : code);
            }
            data.insert(data.end(), nibbles.begin(), nibbles.end());
        }
        putTag(out, "RIFF");
        // WAVE, the fmt chunk, the fact chunk and the data header, each chunk with its 8-byte
        // header, then the blocks.
        put32(out, 4 + 28 + 12 + 8 + static_cast<std::uint32_t>(data.size()));
        putTag(out, "WAVE");
        putTag(out, "fmt ");
        put32(out, 20);
        put16(out, 0x11); // IMA ADPCM
        put16(out, 1);
        put32(out, static_cast<std::uint32_t>(sampleRate));
        // Multiplies before dividing, as 512 / 1017 alone would be 0. At 22050 Hz this gives
        // 11100.
        put32(out, static_cast<std::uint32_t>(sampleRate) * kBlockBytes / kSamplesPerBlock);
        put16(out, kBlockBytes);
        put16(out, 4);
        put16(out, 2); // extra bytes
        put16(out, kSamplesPerBlock);
        putTag(out, "fact");
        put32(out, 4);
        // The true sample count, without the padding in the last block.
        put32(out, count);
    }
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool WavFile::write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes the file even after a short write; buffered bytes may fail only here, so both results
    // count.
    return std::fclose(f) == 0 && ok;
}

} // namespace sounds
