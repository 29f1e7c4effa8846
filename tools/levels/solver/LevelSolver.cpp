// LevelSolver: the solution check, the exact-cover model of a level and its difficulty figure.
#include "solver/LevelSolver.hpp"

#include "progress/PieceShape.hpp"
#include "solver/ExactCover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

std::vector<RowAndCol> LevelSolver::tilesOf(std::string_view str) {
    std::vector<RowAndCol> tiles;
    for (const LayoutCell& tile : PieceShape(str).tiles())
        tiles.push_back(RowAndCol::make(tile.row, tile.col));
    return tiles;
}

// The tests run in an order in which each relies on the ones before it, and the first fault ends
// the check.
std::string LevelSolver::checkSolution(const MapMatrix& map, const std::vector<TileDataItem>& pieces) {
    const int rows = static_cast<int>(map.size());
    if (rows == 0)
        return "the map has no rows";
    const int cols = static_cast<int>(map[0].size());
    for (int r = 0; r < rows; ++r) {
        // Later loops index every row up to cols, so uneven rows must be turned away first.
        if (static_cast<int>(map[r].size()) != cols)
            return "row " + std::to_string(r) + " is not as wide as the first";
        for (int c = 0; c < cols; ++c)
            if (map[r][c] < 0 || map[r][c] > 2)
                return "cell " + std::to_string(r) + "," + std::to_string(c) + " holds " +
                       std::to_string(map[r][c]);
    }
    // Holds the index of the piece on each cell, or -1 while the cell is uncovered.
    std::vector<std::vector<int>> owner(rows, std::vector<int>(cols, -1));
    for (size_t p = 0; p < pieces.size(); ++p) {
        const TileDataItem& piece = pieces[p];
        std::string why;
        if (!PieceShape::isValid(piece.str, &why))
            return "piece " + std::to_string(p) + ": " + why;
        for (RowAndCol t : tilesOf(piece.str)) {
            // The sum is taken in long long so that a huge stored row or column cannot overflow
            // int before the bounds test, which in turn must come before the map is indexed.
            const long long r = static_cast<long long>(piece.row) + t.row;
            const long long c = static_cast<long long>(piece.col) + t.col;
            const std::string where = "piece " + std::to_string(p) + " (" + piece.str + " at " +
                                      std::to_string(piece.row) + "," + std::to_string(piece.col) + ") ";
            if (r < 0 || c < 0 || r >= rows || c >= cols)
                return where + "leaves the board at " + std::to_string(r) + "," + std::to_string(c);
            const int value = map[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (value == 0)
                return where + "lies on the missing cell " + std::to_string(r) + "," + std::to_string(c);
            if (value == 2)
                return where + "covers the filled cell " + std::to_string(r) + "," + std::to_string(c);
            int& o = owner[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (o >= 0)
                return where + "overlaps piece " + std::to_string(o) + " at " + std::to_string(r) + "," +
                       std::to_string(c);
            o = static_cast<int>(p);
        }
    }
    // The loop above rules out overlaps and tiles on the wrong cells; this one finds gaps.
    // Together they make the covering exact.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (map[r][c] == 1 && owner[r][c] < 0)
                return "free cell " + std::to_string(r) + "," + std::to_string(c) + " is left uncovered";
    return {};
}

// A level that fails the check returns with only its problem, size and piece count filled in. The
// model below therefore works on an even map and on pieces that are known to fit.
LevelReport LevelSolver::analyse(const MapMatrix& map, const std::vector<TileDataItem>& pieces,
                                 std::uint64_t cap, std::uint64_t nodeLimit) {
    LevelReport report;
    report.problem = checkSolution(map, pieces);
    report.rows = static_cast<int>(map.size());
    report.cols = map.empty() ? 0 : static_cast<int>(map[0].size());
    report.pieces = static_cast<int>(pieces.size());
    if (!report.proved())
        return report;

    std::vector<std::vector<int>> cellIndex(map.size(),
                                            std::vector<int>(static_cast<size_t>(report.cols), -1));
    for (int r = 0; r < report.rows; ++r)
        for (int c = 0; c < report.cols; ++c) {
            // Free cells are numbered from 0 in reading order, and other cells keep -1, which
            // later marks a placement as impossible.
            if (map[r][c] == 1)
                cellIndex[r][c] = report.freeCells++;
            report.filledCells += map[r][c] == 2 ? 1 : 0;
        }

    // Columns: one per piece (each used once), then one per free cell (each covered once).
    ExactCover cover(report.pieces + report.freeCells);
    std::map<std::vector<std::pair<int, int>>, int> sameShape;
    double placementBits = 0.0;
    for (int p = 0; p < report.pieces; ++p) {
        const std::vector<RowAndCol> tiles = tilesOf(pieces[static_cast<size_t>(p)].str);
        int minR = tiles[0].row, maxR = tiles[0].row, minC = tiles[0].col, maxC = tiles[0].col;
        for (RowAndCol t : tiles) {
            minR = std::min(minR, t.row), maxR = std::max(maxR, t.row);
            minC = std::min(minC, t.col), maxC = std::max(maxC, t.col);
        }
        // Offsets are taken from the shape's own top left and sorted, so layouts that differ only
        // in blank margins or tile order compare equal: tiles (1,1), (1,2) and tiles (0,0), (0,1)
        // both become (0,0), (0,1).
        std::vector<std::pair<int, int>> shape;
        for (RowAndCol t : tiles)
            shape.emplace_back(t.row - minR, t.col - minC);
        std::sort(shape.begin(), shape.end());
        ++sameShape[shape];

        std::uint64_t fits = 0;
        // The offset starts below zero when the layout has blank leading rows. With minR 1, maxR 2
        // and 5 board rows, r runs from -1 to 2, which gives four positions.
        for (int r = -minR; r + maxR < report.rows; ++r)
            for (int c = -minC; c + maxC < report.cols; ++c) {
                std::vector<int> columns{p};
                for (RowAndCol t : tiles) {
                    // Cell columns follow the piece columns: with 3 pieces, free cell 4 is column
                    // 7.
                    const int index =
                        cellIndex[static_cast<size_t>(r + t.row)][static_cast<size_t>(c + t.col)];
                    if (index < 0)
                        break;
                    columns.push_back(report.pieces + index);
                }
                // A list cut short by the break above means that some tile missed a free cell, so
                // this position is no placement.
                if (columns.size() != tiles.size() + 1)
                    continue;
                cover.addRow(columns);
                ++fits;
            }
        report.placements += fits;
        // Raising zero to one keeps log2 finite.
        placementBits += std::log2(static_cast<double>(std::max<std::uint64_t>(fits, 1)));
    }

    const ExactCover::Result result = cover.solve(cap, nodeLimit);
    report.solutions = result.solutions;
    report.capped = result.capped;
    report.aborted = result.aborted;
    report.nodes = result.nodes;
    // Swapping identical pieces gives the same board, k! times over for k of a kind.
    // The product saturates; it never exceeds the count of a search that ran to the end.
    std::uint64_t repeats = 1;
    // Three pieces of one shape and two of another give 3! * 2! = 12 repeats. The division tests
    // for overflow before the multiplication could wrap.
    for (const auto& [shape, count] : sameShape)
        for (int k = 2; k <= count; ++k)
            repeats = repeats > UINT64_MAX / static_cast<std::uint64_t>(k)
                          ? UINT64_MAX
                          : repeats * static_cast<std::uint64_t>(k);
    // With 12 repeats, 24 solutions are 2 distinct ones. A count stopped at the cap can be smaller
    // than repeats: 10000 / 8! is 0, and the lower bound of 1 keeps the next logarithm defined.
    report.distinctSolutions = std::max<std::uint64_t>(1, report.solutions / repeats);
    // Pieces that fit in 8, 4 and 2 places make 3 + 2 + 1 = 6 bits; two distinct solutions leave
    // 5.
    report.difficulty = placementBits - std::log2(static_cast<double>(report.distinctSolutions));
    return report;
}
