// Palette: reduces a picture to at most 256 colours, so that it can be saved as an indexed PNG
// (a byte a pixel instead of four, and far better compressed). The pictures are flat shapes: the
// colours that fill areas are kept exactly, and only the blends along anti-aliased edges, a pixel
// wide, share the remaining entries.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 4>> palette; // RGBA; at most 256 entries
    std::vector<std::uint8_t> indexes;                // one a pixel, rows from the top
};

class Palette {
public:
    Palette() = delete;

    // `rgba`: 8-bit RGBA rows from the top. Fully transparent pixels all become one entry.
    static IndexedPicture reduce(const std::vector<std::uint8_t>& rgba, int width, int height);
    // The picture back in RGBA, as a reader of the PNG sees it.
    static std::vector<std::uint8_t> expand(const IndexedPicture& picture);
};
