// LevelParser: slices one level out of a mode's map text and pieces document, checking as it goes
// so that malformed data gives no level instead of a partial one.
#pragma once

#include "progress/TileDataItem.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cell values of a level, row by row from the top: 0 no cell, 1 free, 2 filled from the start
// (3, covered by a player's piece, is written by the board at run time).
using MapMatrix = std::vector<std::vector<int>>;

class LevelParser {
public:
    LevelParser() = delete;

    // No board has more rows or columns than this; maps and pieces that need more are refused.
    static constexpr int kMaxBoardSide = 64;

    // "---lv{level}---".
    static std::string marker(int level);

    // The matrix of `level` in a whole map text: the block between the level's marker and the
    // next index's marker, rows ended by ',', cells '0' '1' '2', every other character skipped.
    // nullopt, with the reason in `why`, when a marker is missing, the block has no cell, the
    // first row has no ',', the cells do not fill rows x width exactly, or either passes
    // kMaxBoardSide.
    static std::optional<MapMatrix> parseMap(std::string_view text, int level, std::string* why = nullptr);

    // The pieces of `level` in a pieces document (an array with one array of {"r","c","str"} per
    // level), in document order. nullopt, with the reason, when the document is not an array,
    // `level` is outside it, or a piece has a member of the wrong type, a shape that is not rows
    // of three layout cells with at least one tile (PieceShape::isValid), or a tile that at the piece's
    // solution would lie outside every board (a row or column below 0 or from kMaxBoardSide on).
    static std::optional<std::vector<TileDataItem>> parseTiles(const nlohmann::json& document, int level,
                                                               std::string* why = nullptr);

    // White space (space, tab, CR, LF, VT, FF) removed at both ends.
    static std::string trim(std::string_view text);
};
