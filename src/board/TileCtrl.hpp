// TileCtrl: one square tile, either a cell of the board or one layout cell of a piece.
#pragma once

#include "board/TileType.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"

#include <vector>

namespace engine {
class Image;
}

class TileCtrl : public engine::ComponentOf<TileCtrl> {
public:
    static constexpr const char* kClassName = "TileCtrl";

    // The light-sweep material every settled tile shares, with its "_LightPosition" float.
    engine::MaterialPtr mat;
    // One sprite per TileType from eNoFill (0) to eShadow (4).
    std::vector<engine::SpritePtr> skin;
    // Board cell of a board tile, layout cell of a piece tile; left 0 on blank tiles.
    int row = 0;
    int col = 0;
    // A blank layout cell: not drawn, never covers a cell.
    bool isBlank = false;

    // Sets the tile up as `type` at (r, c); `sp`, when given, is shown instead of the skin (the
    // pictures of a genius level).
    void init(TileType type, int r, int c, engine::SpritePtr sp);
    // Changes the skin only.
    void init(TileType type);
    void addMaterial();
    void removeMaterial();

    engine::Image* image() const;

    void fields(engine::FieldVisitor& v) override;
};
