// IndexedPng: the chunks IHDR, PLTE, tRNS (when some entry is not opaque), IDAT and IEND.
#include "art/IndexedPng.hpp"

#include <zlib.h>

#include <fstream>

namespace {

// Writes the most significant byte first, the order PNG uses for its integers: 256 becomes the
// bytes 0, 0, 1, 0.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// `type` must hold at least four characters. The length field counts `data` alone, while the CRC
// covers type and data together, so both are joined in `body` first.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::string deflated(const std::string& raw, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, strategy) != Z_OK)
        return {};
    // The bound depends on the settings of the initialised stream. It leaves room for the worst
    // case, so that one deflate call with Z_FINISH can take the whole input.
    std::string out(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // A finished zlib stream has at least a header and a checksum, so an empty string can stand
    // for failure.
    return status == Z_STREAM_END ? out : std::string();
}

} // namespace

std::string IndexedPng::encode(const IndexedPicture& picture) {
    const auto w = static_cast<size_t>(picture.width), h = static_cast<size_t>(picture.height);
    // The row loop indexes by w and h without further checks, so the sizes must agree here. A
    // one-byte index can name at most 256 entries.
    if (w == 0 || h == 0 || picture.indexes.size() != w * h || picture.palette.empty() ||
        picture.palette.size() > 256)
        return {};
    // Each row: filter type 2 ("up"), then each byte less the one above it.
    std::string raw;
    raw.reserve((w + 1) * h);
    for (size_t y = 0; y < h; ++y) {
        raw.push_back(2);
        for (size_t x = 0; x < w; ++x) {
            const std::uint8_t above = y > 0 ? picture.indexes[(y - 1) * w + x] : 0;
            // The difference wraps modulo 256: index 3 below index 5 is stored as 254, and a
            // reader gets 254 + 5 = 259, which is 3 again.
            raw.push_back(static_cast<char>(static_cast<std::uint8_t>(picture.indexes[y * w + x] - above)));
        }
    }
    std::string data = deflated(raw, Z_DEFAULT_STRATEGY);
    // Either attempt may fail as long as the other succeeds; on equal sizes the default strategy
    // is kept.
    if (std::string rle = deflated(raw, Z_RLE); !rle.empty() && (data.empty() || rle.size() < data.size()))
        data = std::move(rle);
    if (data.empty())
        return {};

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    // The explicit length keeps the zero bytes, where a plain literal would end.
    header += std::string("\x08\x03\x00\x00\x00", 5); // 8 bits, palette, deflate, adaptive, no interlace
    chunk(out, "IHDR", header);
    std::string colours, alpha;
    // One past the last entry that is not opaque. PNG readers take entries beyond the end of tRNS
    // as opaque, so alphas 255, 0, 255, 255 need only two bytes.
    size_t lastSeeThrough = 0;
    for (size_t i = 0; i < picture.palette.size(); ++i) {
        colours.append(reinterpret_cast<const char*>(picture.palette[i].data()), 3);
        alpha.push_back(static_cast<char>(picture.palette[i][3]));
        if (picture.palette[i][3] != 255)
            lastSeeThrough = i + 1;
    }
    chunk(out, "PLTE", colours);
    if (lastSeeThrough > 0)
        chunk(out, "tRNS", alpha.substr(0, lastSeeThrough));
    chunk(out, "IDAT", data);
    chunk(out, "IEND", {});
    return out;
}

// Encoding comes before the file is opened, so a picture that cannot be encoded leaves an existing
// file as it was.
bool IndexedPng::save(const IndexedPicture& picture, const std::string& path) {
    const std::string bytes = encode(picture);
    if (bytes.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
