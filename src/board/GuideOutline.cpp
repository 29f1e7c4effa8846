// GuideOutline: drawing the guide's outline of a piece's cells out of plain image parts.
#include "board/GuideOutline.hpp"

#include "board/BoardGrid.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"

#include <algorithm>

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// A light fill over the cells, a white rim and a warm line inside it (in cell units at scale 1).
constexpr engine::Color kGuideFill{1.f, 1.f, 1.f, 0.18f};
constexpr engine::Color kGuideRim{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color kGuideLine{0xe2 / 255.f, 0x60 / 255.f, 0x2f / 255.f, 1.f};
constexpr float kGuideRimInset = 4.f, kGuideRimWidth = 5.f;
constexpr float kGuideLineInset = 9.f, kGuideLineWidth = 2.5f;

} // namespace

void GuideOutline::draw(Node* outline, const std::vector<RowAndCol>& cells, const BoardGrid& grid) {
    if (!outline || cells.empty())
        return;
    auto inPiece = [&cells](int r, int c) {
        return std::any_of(cells.begin(), cells.end(),
                           [r, c](RowAndCol rc) { return rc.row == r && rc.col == c; });
    };
    int minRow = cells[0].row, maxRow = minRow, minCol = cells[0].col, maxCol = minCol;
    for (RowAndCol rc : cells) {
        minRow = std::min(minRow, rc.row), maxRow = std::max(maxRow, rc.row);
        minCol = std::min(minCol, rc.col), maxCol = std::max(maxCol, rc.col);
    }
    const Vec2 centre = (grid.cellCenter(RowAndCol::make(minRow, minCol)) +
                         grid.cellCenter(RowAndCol::make(maxRow, maxCol))) *
                        0.5f;
    outline->setLocalScale(Vec3(1.f));
    outline->setLocalEulerAngles(Vec3(0.f));
    outline->setSize(Vec2((static_cast<float>(maxCol - minCol) + 1.f) * grid._tileSize.width,
                          (static_cast<float>(maxRow - minRow) + 1.f) * grid._tileSize.height));
    outline->setLocalPosition(Vec3(centre, 0.f));
    // The scene's own picture of an outline is a plain box; the parts below replace it.
    if (auto* box = outline->getComponent<engine::Image>())
        box->setEnabled(false);
    while (outline->childCount() > 0)
        outline->child(outline->childCount() - 1)->destroyNow();

    auto part = [outline, centre](const char* name, Vec2 at, Vec2 size, engine::Color color) {
        Node* n = outline->createChild(name);
        n->setSize(size);
        n->setLocalPosition(Vec3(at - centre, 0.f));
        auto* image = n->addComponent<engine::Image>();
        image->setColor(color);
        image->setRaycastTarget(false);
    };
    const float k = grid._tileScale, w = grid._tileSize.width, h = grid._tileSize.height;
    for (RowAndCol rc : cells)
        part("Cell", grid.cellCenter(rc), Vec2(w, h), kGuideFill);

    struct Line {
        float inset, thickness;
        engine::Color color;
    };
    const Line lines[] = {{kGuideRimInset * k, kGuideRimWidth * k, kGuideRim},
                          {kGuideLineInset * k, kGuideLineWidth * k, kGuideLine}};
    // Each side of a cell that borders no cell of the piece gets both lines. A line's ends meet
    // the next side's line: shortened at an outer corner, lengthened at an inner one.
    const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (RowAndCol rc : cells)
        for (const auto& side : sides) {
            const int dr = side[0], dc = side[1];
            if (inPiece(rc.row + dr, rc.col + dc))
                continue;
            const bool across = dr != 0; // a top or bottom side runs along the row
            const int ar = across ? 0 : 1, ac = across ? 1 : 0;
            const Vec2 outward(static_cast<float>(dc), static_cast<float>(-dr));
            const Vec2 along(static_cast<float>(ac), static_cast<float>(-ar));
            const float half = across ? h / 2.f : w / 2.f, length = across ? w : h;
            for (const Line& line : lines) {
                auto end = [&](int dir) {
                    const int nr = rc.row + dir * ar, nc = rc.col + dir * ac;
                    if (!inPiece(nr, nc))
                        return line.thickness / 2.f - line.inset;
                    if (inPiece(nr + dr, nc + dc))
                        return line.thickness / 2.f + line.inset;
                    return 0.f;
                };
                const float before = end(-1), after = end(1);
                const Vec2 at =
                    grid.cellCenter(rc) + outward * (half - line.inset) + along * ((after - before) / 2.f);
                const float span = length + before + after;
                part("Line", at, across ? Vec2(span, line.thickness) : Vec2(line.thickness, span),
                     line.color);
            }
        }
}
