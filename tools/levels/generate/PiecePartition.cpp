// PiecePartition: start from one piece per free cell and merge the smallest piece into a
// neighbour whose union still fits, until the count is reached.
#include "generate/PiecePartition.hpp"

#include <algorithm>
#include <limits>

namespace {

// Inclusive bounds of a set of cells. The minimums start at the largest int and the maximums at
// the smallest, so the first cell added sets all four.
struct Box {
    int minR = std::numeric_limits<int>::max(), maxR = std::numeric_limits<int>::min();
    int minC = std::numeric_limits<int>::max(), maxC = std::numeric_limits<int>::min();
    void add(RowAndCol c) {
        minR = std::min(minR, c.row), maxR = std::max(maxR, c.row);
        minC = std::min(minC, c.col), maxC = std::max(maxC, c.col);
    }
    void add(const Box& b) {
        minR = std::min(minR, b.minR), maxR = std::max(maxR, b.maxR);
        minC = std::min(minC, b.minC), maxC = std::max(maxC, b.maxC);
    }
};

// A group's position in the list is its id. Merged groups stay in place with `alive` false,
// because removing them would shift the ids held in `owner`.
struct Group {
    std::vector<RowAndCol> cells;
    Box box;
    bool alive = true;
};

} // namespace

// Only cells of value 1 are cut. Merges are random and never undone, so nullopt means that this
// attempt got stuck or left too small a piece, not that no cut exists.
std::optional<std::vector<std::vector<RowAndCol>>>
PiecePartition::cut(const MapMatrix& map, int pieces, const PartitionLimits& limits, Rng& rng) {
    const int rows = static_cast<int>(map.size());
    const int cols = rows ? static_cast<int>(map[0].size()) : 0;
    // The id of the group holding each cell, or -1 where the cell is not free.
    std::vector<std::vector<int>> owner(static_cast<size_t>(rows),
                                        std::vector<int>(static_cast<size_t>(cols), -1));
    std::vector<Group> groups;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (map[r][c] == 1) {
                owner[r][c] = static_cast<int>(groups.size());
                Group g;
                g.cells.push_back(RowAndCol::make(r, c));
                g.box.add(RowAndCol::make(r, c));
                groups.push_back(std::move(g));
            }
    int alive = static_cast<int>(groups.size());
    // Merging can only lower the count, so more pieces than free cells cannot be reached. A map
    // without free cells ends here too.
    if (pieces <= 0 || alive < pieces)
        return std::nullopt;

    // The bounds are inclusive, so columns 2 to 4 differ by 2 and fit, while 2 to 5 do not. The
    // width is fixed at three because toItem writes three columns a row; height and cell count
    // come from `limits`.
    auto fits = [&](const Group& a, const Group& b) {
        Box box = a.box;
        box.add(b.box);
        return box.maxC - box.minC < 3 && box.maxR - box.minR < limits.maxRows &&
               static_cast<int>(a.cells.size() + b.cells.size()) <= limits.maxCells;
    };
    // Lists each touching group once, however many edges are shared. The ids are of live groups,
    // since a merge rewrites `owner` for the cells it moves.
    auto neighbours = [&](int id) {
        std::vector<int> out;
        for (RowAndCol cell : groups[static_cast<size_t>(id)].cells) {
            const RowAndCol around[4] = {{cell.row - 1, cell.col},
                                         {cell.row + 1, cell.col},
                                         {cell.row, cell.col - 1},
                                         {cell.row, cell.col + 1}};
            for (RowAndCol n : around) {
                if (n.row < 0 || n.col < 0 || n.row >= rows || n.col >= cols)
                    continue;
                const int o = owner[static_cast<size_t>(n.row)][static_cast<size_t>(n.col)];
                if (o >= 0 && o != id && std::find(out.begin(), out.end(), o) == out.end())
                    out.push_back(o);
            }
        }
        return out;
    };

    // Each pass joins exactly one pair or gives up, so the loop ends.
    while (alive > pieces) {
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(groups.size()); ++i)
            if (groups[static_cast<size_t>(i)].alive)
                order.push_back(i);
        // The stable sort below keeps this shuffled order among groups of equal size, which makes
        // ties random.
        rng.shuffle(order);
        // Mostly the smallest piece grows, which keeps sizes even; now and then any piece does,
        // which gives the odd big piece that makes a board interesting.
        if (!rng.chance(limits.wild))
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return groups[static_cast<size_t>(a)].cells.size() <
                       groups[static_cast<size_t>(b)].cells.size();
            });
        bool merged = false;
        // A group with no fitting neighbour is passed over for the next one, so one hemmed-in
        // piece does not end the cut.
        for (int id : order) {
            std::vector<int> options;
            for (int n : neighbours(id))
                if (fits(groups[static_cast<size_t>(id)], groups[static_cast<size_t>(n)]))
                    options.push_back(n);
            if (options.empty())
                continue;
            rng.shuffle(options);
            // The smallest fitting neighbour is preferred, again with ties left in shuffled order.
            std::stable_sort(options.begin(), options.end(), [&](int a, int b) {
                return groups[static_cast<size_t>(a)].cells.size() <
                       groups[static_cast<size_t>(b)].cells.size();
            });
            const int into = options[0];
            // These references stay valid through the merge because `groups` no longer changes
            // size.
            Group& a = groups[static_cast<size_t>(into)];
            Group& b = groups[static_cast<size_t>(id)];
            // The owner grid and the cell list must change together, or neighbours() would go on
            // reporting the dead group.
            for (RowAndCol cell : b.cells) {
                owner[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.col)] = into;
                a.cells.push_back(cell);
            }
            a.box.add(b.box);
            b.cells.clear();
            b.alive = false;
            --alive;
            merged = true;
            break;
        }
        // No two touching groups fit together any more, so the count cannot come down to `pieces`.
        if (!merged)
            return std::nullopt;
    }

    std::vector<std::vector<RowAndCol>> out;
    for (Group& g : groups) {
        if (!g.alive)
            continue;
        // The minimum can only be tested at the end, as groups start with a single cell. One piece
        // that is too small rejects the whole cut.
        if (static_cast<int>(g.cells.size()) < limits.minCells)
            return std::nullopt;
        // Merging appends cells in no useful order; this puts them row by row, left to right.
        std::sort(g.cells.begin(), g.cells.end(),
                  [](RowAndCol a, RowAndCol b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
        out.push_back(std::move(g.cells));
    }
    return out;
}

// Gives the piece's top-left corner and its rows as text: cells (2,4), (2,5) and (3,5) become row
// 2, column 4 and "110,010". The list must not be empty.
TileDataItem PiecePartition::toItem(const std::vector<RowAndCol>& cells) {
    Box box;
    for (RowAndCol c : cells)
        box.add(c);
    TileDataItem item;
    item.row = box.minR;
    item.col = box.minC;
    for (int r = box.minR; r <= box.maxR; ++r) {
        if (r > box.minR)
            item.str += ',';
        // Narrower pieces are padded with '0' on the right to three columns. A cell further right
        // would be dropped, so the pieces must keep to the width that cut() allows.
        for (int c = box.minC; c < box.minC + 3; ++c) {
            const bool tile = std::find(cells.begin(), cells.end(), RowAndCol::make(r, c)) != cells.end();
            item.str += tile ? '1' : '0';
        }
    }
    return item;
}
