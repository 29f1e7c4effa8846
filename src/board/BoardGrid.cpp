// BoardGrid: the cell rules of the board: scale, centring, snapping, fitting, marking and the
// check of a level.
#include "board/BoardGrid.hpp"

#include "progress/Common.hpp"
#include "progress/PieceShape.hpp"

#include <algorithm>
#include <cmath>

// Measures the cell's own row, not the first one, so rows of unequal width are handled. The tests
// for negative values come first because the casts to size_t would turn them into huge indices.
bool BoardGrid::contains(RowAndCol rc) const {
    return rc.row >= 0 && rc.col >= 0 && rc.row < rows() &&
           static_cast<size_t>(rc.col) < _mapInfoArray[static_cast<size_t>(rc.row)].size();
}

int BoardGrid::cellValue(RowAndCol rc) const {
    return contains(rc) ? _mapInfoArray[static_cast<size_t>(rc.row)][static_cast<size_t>(rc.col)] : eNoCell;
}

float BoardGrid::scaleFor(int rows, int cols, float ratio) {
    // The tighter direction wins, and small boards grow: 9 columns by 8 rows give min(10 / 9, 12 /
    // 8) = 1.11, while 10 columns by 13 rows give min(1, 12 / 13) = 0.92. Both counts must be
    // above zero.
    if (ratio >= 2.f)
        return std::min(10.f / static_cast<float>(cols), 12.f / static_cast<float>(rows));
    // The larger limit is tested first, since a board of 13 would also pass the test for more than
    // 10.
    if (rows > 12 || cols > 12)
        return 0.75f;
    if (rows > 10 || cols > 10)
        return 0.8f;
    return 1.f;
}

// Works from the unscaled tile size, so repeated calls do not compound. It has to run before
// centre(), which places the cells by _tileSize.
void BoardGrid::setScale(float scale) {
    _tileScale = scale;
    _tileSize = Size{Common::TILE_WIDTH * scale, Common::TILE_HEIGHT * scale};
}

engine::Vec2 BoardGrid::centre(bool genius) {
    const int rowCount = rows(), colCount = cols();
    // Reads without a bounds check and takes the first row's width for all rows, which holds for a
    // map that checkLevel has accepted.
    auto cell = [this](int r, int c) {
        return _mapInfoArray[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };
    // The fewest empty cells before (L) and after (R) the existing ones over all rows, and above
    // (T) and below (B) them over all columns; an empty row or column counts its full length.
    int L = colCount, R = colCount, T = rowCount, B = rowCount;
    for (int r = 0; r < rowCount; ++r) {
        int lead = 0;
        while (lead < colCount && cell(r, lead) == eNoCell)
            ++lead;
        int trail = 0;
        while (trail < colCount && cell(r, colCount - 1 - trail) == eNoCell)
            ++trail;
        L = std::min(L, lead);
        R = std::min(R, trail);
    }
    for (int c = 0; c < colCount; ++c) {
        int above = 0;
        while (above < rowCount && cell(above, c) == eNoCell)
            ++above;
        int below = 0;
        while (below < rowCount && cell(rowCount - 1 - below, c) == eNoCell)
            ++below;
        T = std::min(T, above);
        B = std::min(B, below);
    }
    const float w = _tileSize.width, h = _tileSize.height;
    // The centre of column 0 with the whole grid centred on 0: for 5 columns of 70 it is 35 - 175
    // = -140.
    const float c0 = w / 2.f - w * static_cast<float>(colCount) / 2.f;
    // Half the difference of the empty margins. With 5 columns of 70, 2 empty on the left and none
    // on the right, the existing cells centre on -140 + 3 * 70 = 70, and d = (0 - 2) / 2 * 70 =
    // -70 brings them to 0. The vertical shift takes T - B because y grows upwards.
    const float d = static_cast<float>(R - L) / 2.f * w;
    const float e = static_cast<float>(T - B) / 2.f * h;
    const float top = h * static_cast<float>(rowCount) / 2.f - h / 2.f;
    // The shift is applied once: here through the returned node position, below through the cell
    // origin, which is why that branch returns zero.
    if (genius) {
        _playBoardPos = engine::Vec2(c0, top + kGeniusCellLift);
        return engine::Vec2(d, e);
    }
    _playBoardPos = engine::Vec2(c0 + d, top + e);
    return engine::Vec2(0.f);
}

engine::Vec2 BoardGrid::cellCenter(RowAndCol rc) const {
    return {_playBoardPos.x + _tileSize.width * static_cast<float>(rc.col),
            _playBoardPos.y - _tileSize.height * static_cast<float>(rc.row)};
}

RowAndCol BoardGrid::cellAt(engine::Vec2 p) const {
    const float w = _tileSize.width, h = _tileSize.height;
    // With cells 70 wide and the origin at -140, x = -105 gives (35 + 35) / 70 = 1, so the
    // boundary belongs to column 1. Rounding must go down: a plain cast would turn -0.5, just left
    // of the board, into column 0.
    const float col = std::floor((p.x - _playBoardPos.x + w / 2.f) / w);
    const float row = std::floor((_playBoardPos.y + h / 2.f - p.y) / h);
    // Far off the board the index only has to stay off the board.
    auto clampToInt = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    return RowAndCol::make(clampToInt(row), clampToInt(col));
}

// The list is appended to, never cleared, and after a refusal it still holds the cells gathered
// before the failing tile, so it is meaningful only when the result is true.
bool BoardGrid::fits(RowAndCol anchor, const std::vector<RowAndCol>& tiles,
                     std::vector<RowAndCol>& mapUseArray, bool isCheckAlready) const {
    if (_mapInfoArray.empty())
        return false;
    const int rowCount = rows(), colCount = cols();
    for (RowAndCol t : tiles) {
        const RowAndCol rc = RowAndCol::make(anchor.row + t.row, anchor.col + t.col);
        if (rc.row >= rowCount || rc.row < 0 || rc.col < 0 || rc.col >= colCount)
            return false;
        const int v = cellValue(rc);
        if (v == eNoCell || v == eFilled)
            return false;
        if (!isCheckAlready || v == ePlaced)
            mapUseArray.push_back(rc);
    }
    return true;
}

// Overwrites whatever a cell holds, even eNoCell or eFilled, so the place has to be checked with
// fits() beforehand. A tile off the board does not stop the others from being written.
bool BoardGrid::mark(RowAndCol anchor, const std::vector<RowAndCol>& tiles, int flag) {
    bool allOnBoard = true;
    for (RowAndCol t : tiles) {
        const RowAndCol rc = RowAndCol::make(anchor.row + t.row, anchor.col + t.col);
        if (!contains(rc)) {
            allOnBoard = false;
            continue;
        }
        _mapInfoArray[static_cast<size_t>(rc.row)][static_cast<size_t>(rc.col)] = flag;
    }
    return allOnBoard;
}

std::vector<RowAndCol> BoardGrid::placedUnder(RowAndCol anchor, const std::vector<RowAndCol>& tiles) const {
    std::vector<RowAndCol> cells;
    for (RowAndCol t : tiles) {
        const RowAndCol rc = RowAndCol::make(anchor.row + t.row, anchor.col + t.col);
        // Needs no bounds test of its own: cellValue gives eNoCell off the board, which never
        // equals ePlaced.
        if (cellValue(rc) == ePlaced)
            cells.push_back(rc);
    }
    return cells;
}

bool BoardGrid::checkLevel(const MapMatrix& map, const std::vector<TileDataItem>& pieces, bool genius,
                           size_t sheetSize, std::string* why) {
    auto refuse = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    const int rowCount = static_cast<int>(map.size());
    const int colCount = rowCount > 0 ? static_cast<int>(map[0].size()) : 0;
    if (rowCount == 0 || colCount == 0)
        return refuse("the level's map has no cells");
    // Equal widths are settled before any piece is looked at, because the piece test below
    // measures every row by colCount.
    for (const auto& row : map)
        if (static_cast<int>(row.size()) != colCount)
            return refuse("the level's map rows differ in width");
    for (size_t p = 0; p < pieces.size(); ++p) {
        const TileDataItem& piece = pieces[p];
        for (const LayoutCell& tile : PieceShape(piece.str).tiles()) {
            const int r = piece.row + tile.row, c = piece.col + tile.col;
            if (r < 0 || c < 0 || r >= rowCount || c >= colCount)
                return refuse("piece " + std::to_string(p) + " lies outside the board at its solution");
            if (!genius)
                continue;
            const long index = Common::geniusSheetIndex(r, c);
            // Has to come before the cast to size_t below, which would make a negative index huge
            // and report a missing image instead of a column past the sheet's edge.
            if (index < 0)
                return refuse("the picture sheet has " + std::to_string(Common::GENIUS_SHEET_COLUMNS) +
                              " images to a row, piece " + std::to_string(p) + " lies in column " +
                              std::to_string(c));
            if (static_cast<size_t>(index) >= sheetSize)
                return refuse("the picture sheet has " + std::to_string(sheetSize) + " images, piece " +
                              std::to_string(p) + " needs image " + std::to_string(index));
        }
    }
    return true;
}
