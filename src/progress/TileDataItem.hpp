// TileDataItem: one piece of a level as the pieces file gives it: the board cell its first layout
// cell lies on in the solution ("r", "c") and its shape string ("str").
#pragma once

#include <cstdint>
#include <string>

struct TileDataItem {
    std::int32_t row = 0;
    std::int32_t col = 0;
    // Rows of three layout cells separated by ','; '0' is a blank cell, anything else a tile.
    std::string str;

    friend bool operator==(const TileDataItem&, const TileDataItem&) = default;
};
