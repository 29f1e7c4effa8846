// IndexedPng: writes an IndexedPicture as an 8-bit palette PNG (with the palette's alpha), packed
// for a small download: every row "up" filtered (a picture of flat shapes mostly repeats the row
// above) and deflated with whichever zlib strategy comes out smaller. The same picture gives the
// same bytes.
#pragma once

#include "art/Palette.hpp"

#include <string>

class IndexedPng {
public:
    IndexedPng() = delete;

    // The file's bytes; empty when zlib fails.
    static std::string encode(const IndexedPicture& picture);
    static bool save(const IndexedPicture& picture, const std::string& path);
};
