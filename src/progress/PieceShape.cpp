// PieceShape: reading a shape text into layout cells, and the check of an accepted shape.
#include "progress/PieceShape.hpp"

#include <algorithm>

PieceShape::PieceShape(std::string_view str) : rowWidths_{0} {
    cells_.reserve(str.size());
    int row = 0, col = 0;
    for (size_t k = 0; k < str.size(); ++k) {
        if (str[k] == ',') {
            ++row;
            col = 0;
            rowWidths_.push_back(0);
            continue;
        }
        cells_.push_back(LayoutCell{row, col, static_cast<int>(k), str[k] == '0'});
        ++col;
        ++rowWidths_.back();
    }
}

std::vector<LayoutCell> PieceShape::tiles() const {
    std::vector<LayoutCell> out;
    out.reserve(cells_.size());
    std::copy_if(cells_.begin(), cells_.end(), std::back_inserter(out),
                 [](const LayoutCell& c) { return !c.blank; });
    return out;
}

bool PieceShape::isValid(std::string_view str, std::string* why) {
    auto refuse = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    if (str.empty())
        return refuse("the shape is empty");
    const PieceShape shape(str);
    // The board lays cells out by their position in groups of four characters (three cells and a
    // comma), so any other row length would put tiles in the wrong columns.
    for (int width : shape.rowWidths_)
        if (width != kRowCells)
            return refuse("shape \"" + std::string(str) + "\" has a row of " + std::to_string(width) +
                          " cells; every row holds three");
    if (shape.tiles().empty())
        return refuse("shape \"" + std::string(str) + "\" has no tile");
    return true;
}
