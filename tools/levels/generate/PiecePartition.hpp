// PiecePartition: cuts the free cells of a board into connected pieces that fit the pieces file
// (three layout columns wide), by merging neighbouring pieces until the wanted number is left.
#pragma once

#include "board/RowAndCol.hpp"
#include "generate/Rng.hpp"
#include "progress/LevelParser.hpp"
#include "progress/TileDataItem.hpp"

#include <optional>
#include <vector>

struct PartitionLimits {
    int maxRows = 4;    // layout rows of one piece
    int maxCells = 9;   // tiles of one piece
    int minCells = 2;   // no piece smaller than this survives
    double wild = 0.25; // how often a random piece rather than the smallest is grown
};

class PiecePartition {
public:
    PiecePartition() = delete;

    // The free cells (value 1) of `map` cut into exactly `pieces` pieces, each a list of board
    // cells; nullopt when the limits cannot be met this way.
    static std::optional<std::vector<std::vector<RowAndCol>>> cut(const MapMatrix& map, int pieces,
                                                                  const PartitionLimits& limits, Rng& rng);
    // The record of one piece: the cell of its first layout cell and its shape string.
    static TileDataItem toItem(const std::vector<RowAndCol>& cells);
};
