// GuideOutline: the first-play guide's outline of the cells where its piece goes: a translucent
// fill per cell and two lines along the shape's border, so that no neighbouring cell of another
// piece looks wanted.
#pragma once

#include "board/RowAndCol.hpp"

#include <vector>

namespace engine {
class Node;
}
class BoardGrid;

class GuideOutline {
public:
    GuideOutline() = delete;

    // Replaces the outline node's picture with the outline of `cells` (board cells) at the grid's
    // current cell size, and centres the node on them.
    static void draw(engine::Node* outline, const std::vector<RowAndCol>& cells, const BoardGrid& grid);
};
