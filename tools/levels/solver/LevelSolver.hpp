// LevelSolver: proves a level (its pieces at their solution cells cover every free cell exactly
// once and nothing else), counts its solutions and puts a difficulty figure on it.
#pragma once

#include "board/RowAndCol.hpp"
#include "progress/LevelParser.hpp"
#include "progress/TileDataItem.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LevelReport {
    std::string problem; // why the stored solution is wrong; empty when it checks out
    int rows = 0, cols = 0;
    int freeCells = 0, filledCells = 0, pieces = 0;
    std::uint64_t placements = 0;        // every way of putting every piece on free cells
    std::uint64_t solutions = 0;         // coverings found, identical pieces told apart
    bool capped = false;                 // the count stopped at the cap
    bool aborted = false;                // the count ran out of search nodes
    std::uint64_t distinctSolutions = 0; // coverings with identical pieces taken as one
    std::uint64_t nodes = 0;             // search effort of the count
    // Bits of choice the player has to make: the sum over pieces of log2(places it fits) less
    // log2(distinct solutions). Small boards with big pieces score low, crowded boards high.
    double difficulty = 0.0;

    bool proved() const { return problem.empty(); }
};

class LevelSolver {
public:
    LevelSolver() = delete;

    // The layout cells (row, column) of a shape string's tiles, blanks left out.
    static std::vector<RowAndCol> tilesOf(std::string_view str);
    // Empty when the pieces at their "r"/"c" cells cover every free cell exactly once, no filled
    // cell and no cell outside the board; otherwise the first fault found.
    static std::string checkSolution(const MapMatrix& map, const std::vector<TileDataItem>& pieces);
    // The check above plus the solution count (pieces move, they never turn) up to `cap`,
    // giving up after `nodeLimit` search nodes (0: never).
    static LevelReport analyse(const MapMatrix& map, const std::vector<TileDataItem>& pieces,
                               std::uint64_t cap = 10000, std::uint64_t nodeLimit = 0);
};
