// GridLayoutGroup: places the active children in cells of one size, row by row from the top left.
#pragma once

#include "engine/ui/LayoutGroup.hpp"

namespace engine {

// Every child is sized to cellSize. With `columns` above 0 each row holds that many cells (the
// level list uses a fixed count); with 0, as many as fit the padded width (at least one).
// childAlignment places the block of cells inside the padded rectangle.
class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
public:
    static constexpr const char* kClassName = "GridLayoutGroup";

    Vec2 cellSize{100.f, 100.f};
    Vec2 spacing{0.f, 0.f};
    int columns = 0;

    // Columns and rows the current children take.
    int columnCount() const;
    int rowCount() const;

    void layoutNow() override;
    Vec2 preferredSize() const override;
    // Scene fields: LayoutGroup's, "cellSize", "spacing", "columns".
    void fields(FieldVisitor& v) override;

private:
    int columnsFor(size_t childCount) const;
};

} // namespace engine
