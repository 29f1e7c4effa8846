// PieceShape: the one reader of a piece's shape text. Rows of layout cells run top to bottom and
// are joined by ','; in a row, '0' is a blank cell (a placeholder that takes no board cell) and
// any other character a tile. "110,011" is two rows: tiles at (0,0) (0,1) (1,1) (1,2).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One layout cell of a shape, counted from the shape's top left cell.
struct LayoutCell {
    int row = 0;
    int col = 0;
    // The cell's character position in the text, commas counted: the board lays a piece's tiles
    // out by it, four positions (three cells and a comma) to a row.
    int position = 0;
    bool blank = false;

    friend bool operator==(const LayoutCell&, const LayoutCell&) = default;
};

class PieceShape {
public:
    // Reads any text; isValid says whether it is a shape the game accepts.
    explicit PieceShape(std::string_view str);

    // Every layout cell, blanks included, in text order.
    const std::vector<LayoutCell>& cells() const { return cells_; }
    // The cells that are tiles, in text order.
    std::vector<LayoutCell> tiles() const;
    // Rows of the text: one more than its commas.
    int rowCount() const { return static_cast<int>(rowWidths_.size()); }
    // Cells in the last row (three in an accepted shape).
    int lastRowWidth() const { return rowWidths_.back(); }

    // Rows of exactly three layout cells with at least one tile.
    static constexpr int kRowCells = 3;
    static bool isValid(std::string_view str, std::string* why = nullptr);

private:
    std::vector<LayoutCell> cells_;
    std::vector<int> rowWidths_;
};
