// BoardGrid: the board's cells and the rules on them, apart from any node: what each cell of a
// level holds, where its centre lies, the snap of a piece to a cell, whether a piece fits, the
// marks a settled piece leaves, the check of a level before it is built, the cell scale and the
// centring of the existing cells. The board component is one; tests and tools can use it alone.
#pragma once

#include "board/RowAndCol.hpp"
#include "board/Size.hpp"
#include "engine/core/Types.hpp"
#include "progress/LevelParser.hpp"
#include "progress/TileDataItem.hpp"

#include <string>
#include <vector>

class BoardGrid {
public:
    // What a cell of _mapInfoArray holds.
    enum CellValue : int {
        eNoCell = 0, // not part of the board: nothing is drawn, nothing may lie there
        eFree = 1,   // a free cell that a piece must cover
        eFilled = 2, // filled from the start, or covered by a hint's piece: no piece may cover it
        ePlaced = 3, // covered by a piece the player placed; another piece may still be dropped there
    };

    // The cells of a picture level sit this far above the grid's centre.
    static constexpr float kGeniusCellLift = 3.f;

    MapMatrix _mapInfoArray;         // cell values of the level, row by row from the top
    engine::Vec2 _playBoardPos{0.f}; // board-space centre of cell (0, 0)
    Size _tileSize{70.f, 71.f};      // one cell: (70, 71) x _tileScale
    float _tileScale = 1.f;          // scale of the cells and of the pieces on the board

    int rows() const { return static_cast<int>(_mapInfoArray.size()); }
    // The width of the first row.
    int cols() const { return _mapInfoArray.empty() ? 0 : static_cast<int>(_mapInfoArray[0].size()); }
    bool contains(RowAndCol rc) const;
    // The value of a cell; eNoCell off the board.
    int cellValue(RowAndCol rc) const;

    // --- size and place of the cells ---

    // The cell scale of a board of rows x cols on a screen `ratio` (height / width) tall: on a
    // screen at least twice as tall as wide the board fills 10 cells across or 12 down; otherwise
    // big boards shrink a little.
    static float scaleFor(int rows, int cols, float ratio);
    // _tileScale, and _tileSize with it.
    void setScale(float scale);
    // Centres the block of existing cells (the empty rows and columns round it do not count). A
    // plain level moves the cell origin, _playBoardPos; a picture level keeps the whole grid
    // centred with the origin kGeniusCellLift higher and gives the shift to the board node, which
    // carries the picture. Returns the board node's position.
    engine::Vec2 centre(bool genius);
    engine::Vec2 cellCenter(RowAndCol rc) const;
    // The snap rule: the cell whose box holds board-space point `p`. A point on a boundary goes to
    // the right-hand column and the lower row; points off the board give cells off the board.
    RowAndCol cellAt(engine::Vec2 p) const;

    // --- a piece on the cells: `tiles` are its layout cells (blanks left out), `anchor` the cell
    // of its first layout cell ---

    // Whether every tile lands on a free cell or one a player's piece covers. Appends to
    // `mapUseArray` every cell under the piece, or with `isCheckAlready` only the covered ones.
    bool fits(RowAndCol anchor, const std::vector<RowAndCol>& tiles, std::vector<RowAndCol>& mapUseArray,
              bool isCheckAlready) const;
    // Writes `flag` into the cells under the piece; false (and those cells skipped) where a tile
    // lies off the board.
    bool mark(RowAndCol anchor, const std::vector<RowAndCol>& tiles, int flag);
    // The cells under the piece that a player's piece covers.
    std::vector<RowAndCol> placedUnder(RowAndCol anchor, const std::vector<RowAndCol>& tiles) const;

    // Whether a level can be built: a map of equal rows, every piece on the board at its solution
    // and, in a picture level, an image of the `sheetSize` long sheet for every cell a piece
    // covers. The fault goes to `why`.
    static bool checkLevel(const MapMatrix& map, const std::vector<TileDataItem>& pieces, bool genius,
                           size_t sheetSize, std::string* why = nullptr);
};
