// GridLayoutGroup: equal cells, row by row.
#include "engine/ui/GridLayoutGroup.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void GridLayoutGroup::fields(FieldVisitor& v) {
    LayoutGroup::fields(v);
    v.field("cellSize", cellSize);
    v.field("spacing", spacing);
    v.field("columns", columns);
    // A negative count is stored as 0, which means automatic columns.
    columns = std::max(columns, 0);
}

int GridLayoutGroup::columnsFor(size_t childCount) const {
    int cols = columns;
    if (cols <= 0) {
        float inner = node() ? node()->size().x - padding.left - padding.right : 0.f;
        float step = cellSize.x + spacing.x;
        // A row of n cells has n - 1 gaps, so one spacing is added to the width before dividing:
        // 320 inside, cells of 100 and spacing 10 give 330 / 110 = 3 columns. A step that is not
        // positive cannot be divided by and gives one column.
        cols = step > 0.f ? static_cast<int>(std::floor((inner + spacing.x) / step)) : 1;
        cols = std::max(cols, 1);
    }
    // The result stays between 1 and the child count, so callers can divide by it, and two
    // children with columns = 5 form a block two cells wide that alignment can still move.
    return std::min(cols, static_cast<int>(std::max<size_t>(childCount, 1)));
}

int GridLayoutGroup::columnCount() const {
    size_t n = layoutChildren().size();
    return n == 0 ? 0 : columnsFor(n);
}

int GridLayoutGroup::rowCount() const {
    size_t n = layoutChildren().size();
    if (n == 0)
        return 0;
    size_t cols = static_cast<size_t>(columnsFor(n));
    // Rounds up so that a part-filled row counts: 7 children in 3 columns give 9 / 3 = 3 rows.
    return static_cast<int>((n + cols - 1) / cols);
}

Vec2 GridLayoutGroup::preferredSize() const {
    int cols = columnCount(), rows = rowCount();
    // The max keeps an empty grid from subtracting a gap, which leaves just the padding. With
    // automatic columns the result depends on the node's present width.
    Vec2 block{cols * cellSize.x + std::max(cols - 1, 0) * spacing.x,
               rows * cellSize.y + std::max(rows - 1, 0) * spacing.y};
    return {padding.left + block.x + padding.right, padding.top + block.y + padding.bottom};
}

void GridLayoutGroup::layoutNow() {
    auto children = layoutChildren();
    if (children.empty())
        return;
    int cols = columnsFor(children.size());
    int rows = static_cast<int>((children.size() + cols - 1) / cols);
    Rect r = node()->rect();
    Vec2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
    Vec2 block{cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    Vec2 f = alignmentFraction(childAlignment);
    float left = r.x + padding.left + (inner.x - block.x) * f.x;
    // y grows upwards, so the block is lowered from the top edge: f.y = 1 keeps it at the top, 0
    // takes it to the bottom.
    float top = r.y + r.height - padding.top - (inner.y - block.y) * (1.f - f.y);
    for (size_t i = 0; i < children.size(); ++i) {
        Node& c = *children[i];
        Vec2 size = c.size();
        if (std::fabs(size.x - cellSize.x) > 1e-4f || std::fabs(size.y - cellSize.y) > 1e-4f) {
            c.setSize(cellSize);
            if (Engine::exists())
                Engine::get().markDirty();
        }
        // Child 4 in 3 columns lands in column 1, row 1, counting from 0.
        int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        placeChild(c, {left + col * (cellSize.x + spacing.x), top - row * (cellSize.y + spacing.y)});
    }
}

} // namespace engine
