// TileType: the role of a tile. The values from 0 up index a tile's list of skins.
#pragma once

#include <cstdint>

enum class TileType : std::int32_t {
    eBlank = -1,     // blank layout cell of a piece: not drawn, covers nothing
    eNoFill = 0,     // board tile of a free cell (map value 1)
    eAutoFill = 1,   // board tile of a cell filled from the start (map value 2)
    eManualFill = 2, // tile of a piece the player moves
    eTips = 3,       // tile of a piece a hint placed
    eShadow = 4,     // tile of the drop preview
};
