// LevelGenerator: makes the levels of both modes along their difficulty curves. Each level is the
// best of a set of seeded candidates: an outline cut to size, some cells filled from the start,
// the rest cut into pieces, and the whole proved by the solver.
#pragma once

#include "generate/PiecePartition.hpp"
#include "progress/LevelParser.hpp"
#include "progress/TileDataItem.hpp"
#include "solver/LevelSolver.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GeneratedLevel {
    MapMatrix map;
    std::vector<TileDataItem> pieces;
    LevelReport report;
    std::string shape;
};

// What one level should look like.
struct LevelPlan {
    int rows = 4, cols = 4; // before the outline is cropped
    int maxRows = 10, maxCols = 10;
    int sizeJitter = 1; // rows and columns may differ from the plan by this much
    int pieces = 3;
    int pieceSlack = 1; // up to this many more pieces when the count cannot be cut
    int filled = 0;     // cells filled from the start
    double targetDifficulty = 0;
    std::uint64_t maxSolutions = 4;
    PartitionLimits limits;
    std::vector<std::string> shapes; // outlines to choose from
    std::uint64_t seed = 1;
};

class LevelGenerator {
public:
    LevelGenerator() = delete;

    // Level index 0 of the normal mode, made by hand for the first-play guide: its first two
    // pieces in document order are the ones the guide walks through.
    static GeneratedLevel tutorialLevel();
    static LevelPlan normalPlan(int level);
    static LevelPlan expertPlan(int level);
    // The best candidate for `plan`, or nullopt when none of them could be made.
    static std::optional<GeneratedLevel> generate(const LevelPlan& plan);

    // All levels of a mode, each made from its plan (and level 0 by hand in the normal mode).
    static std::vector<GeneratedLevel> normalLevels();
    static std::vector<GeneratedLevel> expertLevels();

    // The board as text: each piece a letter at its solution cells, '#' a cell filled from the
    // start, '.' no cell.
    static std::vector<std::string> render(const MapMatrix& map, const std::vector<TileDataItem>& pieces);
};
