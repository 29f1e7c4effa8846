// TileGroupCtrl: one piece, a group of tiles built from its shape text; it sits in a tray slot,
// follows the finger while dragged and lies on the board once placed.
#pragma once

#include "board/RowAndCol.hpp"
#include "board/TileType.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"
#include "progress/TileDataItem.hpp"

#include <vector>

namespace engine {
class Node;
}
class TileCtrl;

class TileGroupCtrl : public engine::ComponentOf<TileGroupCtrl> {
public:
    static constexpr const char* kClassName = "TileGroupCtrl";

    // Template of one piece tile.
    engine::Node* tilePrefab = nullptr;
    // The piece's tray slot: its index in the board's slot list.
    int bottomIndex = 0;
    // Board cell of the first layout cell when the piece lies where the solution puts it.
    int resultRow = 0;
    int resultCol = 0;

    // Builds the tiles of `tdt`; in a genius level each tile shows its part of the picture, taken
    // from `spArray` (Common::GENIUS_SHEET_COLUMNS images per board row).
    void init(const TileDataItem& tdt, const std::vector<engine::SpritePtr>& spArray);
    void setTile(TileType type);
    void setToShadowTile();
    void setDown();
    // Back into the tray slot `parent`, at rest, with the player's skin.
    void rollback(engine::Node* parent);
    // Whether a tile of the piece, with its first layout cell on `rcBegin`, covers `targetRc`.
    bool isInArea(RowAndCol rcBegin, RowAndCol targetRc) const;

    // The tiles in layout order (the node's children).
    std::vector<TileCtrl*> tiles() const;

    // A picture piece's tiles carry an edge (a child of this name) while the piece is off the
    // board, so that light parts of the picture do not melt into the white tray.
    static constexpr const char* kEdgeName = "Edge";
    void showEdges(bool on);

    void fields(engine::FieldVisitor& v) override;

private:
    static void addEdge(engine::Node* tileNode);
};
