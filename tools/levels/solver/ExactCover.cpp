// ExactCover: the links, cover/uncover and the counting search.
#include "solver/ExactCover.hpp"

#include <cassert>
#include <cstddef>

// Column c has its header at node c + 1, because node 0 is the root of the header ring. A header
// whose up and down point to itself is an empty column.
ExactCover::ExactCover(int primary, int secondary) : primary_(primary) {
    assert(primary >= 0 && secondary >= 0);
    const int columns = primary + secondary;
    nodes_.resize(static_cast<size_t>(columns) + 1);
    size_.assign(static_cast<size_t>(columns) + 1, 0);
    // Only primary columns join the header ring, so the search never has to pick a secondary one.
    nodes_[0] = {0, 0, 0, 0, 0, -1};
    for (int c = 1; c <= columns; ++c) {
        Node& n = at(c);
        n = {c, c, c, c, c, -1};
        if (c <= primary) {
            n.left = nodes_[0].left;
            n.right = 0;
            at(nodes_[0].left).right = c;
            nodes_[0].left = c;
        }
    }
}

// Each new node goes to the bottom of its column and to the end of the row's circular left-right
// ring. Columns {0, 3} make two nodes under headers 1 and 4, each the other's neighbour on both
// sides.
int ExactCover::addRow(const std::vector<int>& columns) {
    const int row = rowCount();
    int first = -1;
    for (int col : columns) {
        const int header = col + 1;
        assert(header >= 1 && header < static_cast<int>(size_.size()));
        const int id = static_cast<int>(nodes_.size());
        Node n{id, id, at(header).up, header, header, row};
        if (first >= 0) {
            n.left = at(first).left;
            n.right = first;
        }
        nodes_.push_back(n);
        at(n.up).down = id;
        at(header).up = id;
        if (first >= 0) {
            at(n.left).right = id;
            at(first).left = id;
        } else {
            first = id;
        }
        ++count(header);
    }
    rowStart_.push_back(first);
    return row;
}

// Takes the column out of the header ring and unhooks its rows from all their other columns. The
// removed nodes keep their own links, and the rows stay chained in column c itself, which is what
// lets uncover find and restore them.
void ExactCover::cover(int c) {
    Node& h = at(c);
    at(h.right).left = h.left;
    at(h.left).right = h.right;
    for (int i = h.down; i != c; i = at(i).down) {
        for (int j = at(i).right; j != i; j = at(j).right) {
            Node& n = at(j);
            at(n.down).up = n.up;
            at(n.up).down = n.down;
            --count(n.column);
        }
    }
}

// Walks up and left where cover walked down and right. The links come back correctly only if
// columns are uncovered in the exact reverse of the order in which they were covered.
void ExactCover::uncover(int c) {
    Node& h = at(c);
    for (int i = h.up; i != c; i = at(i).up) {
        for (int j = at(i).left; j != i; j = at(j).left) {
            Node& n = at(j);
            ++count(n.column);
            at(n.down).up = j;
            at(n.up).down = j;
        }
    }
    at(h.right).left = c;
    at(h.left).right = c;
}

void ExactCover::search(Result& result) {
    // An empty header ring means that every primary column is covered, so partial_ is a full
    // solution.
    if (nodes_[0].right == 0) {
        if (result.solutions == 0)
            result.first = partial_;
        ++result.solutions;
        return;
    }
    int best = nodes_[0].right;
    // The strict comparison keeps the leftmost column on a tie, so the search order is repeatable.
    for (int c = at(best).right; c != 0; c = at(c).right)
        if (count(c) < count(best))
            best = c;
    // A primary column with no rows left can no longer be covered, so this branch is dead.
    if (count(best) == 0)
        return;
    cover(best);
    for (int r = at(best).down; r != best; r = at(r).down) {
        // The limit is tested before the row is counted, so nodes never exceeds it.
        if (nodeLimit_ > 0 && result.nodes >= nodeLimit_) {
            result.aborted = true;
            break;
        }
        ++result.nodes;
        partial_.push_back(at(r).row);
        for (int j = at(r).right; j != r; j = at(j).right)
            cover(at(j).column);
        search(result);
        for (int j = at(r).left; j != r; j = at(j).left)
            uncover(at(j).column);
        partial_.pop_back();
        // Leaving by break instead of return lets uncover(best) run at every level, so the matrix
        // is whole again after a capped or aborted search.
        if (result.solutions >= cap_) {
            result.capped = true;
            break;
        }
        if (result.aborted)
            break;
    }
    uncover(best);
}

ExactCover::Result ExactCover::solve(std::uint64_t cap, std::uint64_t nodeLimit) {
    Result result;
    partial_.clear();
    cap_ = cap < 1 ? 1 : cap;
    nodeLimit_ = nodeLimit;
    search(result);
    return result;
}
