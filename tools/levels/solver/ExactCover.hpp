// ExactCover: Knuth's dancing links over a 0/1 matrix: choose rows so that every primary column
// holds exactly one 1 (and every secondary column at most one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ExactCover {
public:
    // Columns 0 .. primary-1 must be covered exactly once, the next `secondary` at most once.
    explicit ExactCover(int primary, int secondary = 0);

    // Adds a row with 1s in `columns` (each a valid column, no repeats); returns its index.
    int addRow(const std::vector<int>& columns);
    int rowCount() const { return static_cast<int>(rowStart_.size()); }

    struct Result {
        std::uint64_t solutions = 0; // found, at most the cap
        bool capped = false;         // the search stopped at the cap; more may exist
        bool aborted = false;        // the search ran out of nodes before it finished
        std::uint64_t nodes = 0;     // rows tried over the whole search
        std::vector<int> first;      // the rows of the first solution found, if any
    };
    // Counts solutions up to `cap` (at least 1), choosing the column with fewest rows first, and
    // gives up after `nodeLimit` rows tried (0: no limit).
    Result solve(std::uint64_t cap, std::uint64_t nodeLimit = 0);

private:
    struct Node {
        int left, right, up, down, column, row;
    };
    Node& at(int i) { return nodes_[static_cast<std::size_t>(i)]; }
    int& count(int column) { return size_[static_cast<std::size_t>(column)]; }
    void cover(int column);
    void uncover(int column);
    void search(Result& result);
    std::uint64_t cap_ = 1, nodeLimit_ = 0;

    int primary_;
    std::vector<Node> nodes_;   // 0 is the root, 1..columns the column headers
    std::vector<int> size_;     // rows still in each column (by header index)
    std::vector<int> rowStart_; // a node of each row
    std::vector<int> partial_;  // rows chosen on the way down
};
