// TileGroupCtrl: building a piece from its shape text, and the skin changes of its life.
#include "board/TileGroupCtrl.hpp"

#include "board/TileCtrl.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "progress/Common.hpp"
#include "progress/PieceShape.hpp"

#include <string>

using engine::Node;
using engine::Vec3;

std::vector<TileCtrl*> TileGroupCtrl::tiles() const {
    std::vector<TileCtrl*> out;
    if (!node())
        return out;
    out.reserve(node()->childCount());
    for (auto& child : node()->children())
        if (auto* t = child->getComponent<TileCtrl>())
            out.push_back(t);
    return out;
}

void TileGroupCtrl::init(const TileDataItem& tdt, const std::vector<engine::SpritePtr>& spArray) {
    Node* self = node();
    Node* slot = self->parent();
    // Tiles are laid out in a square box as wide as the slot, rows from the top; the slot is then
    // shrunk to the rows the piece has. Tiles hang from the top edge of the piece, so they keep
    // filling it when it shrinks.
    const float W = slot ? slot->size().x : self->size().x;
    resultRow = tdt.row;
    resultCol = tdt.col;
    if (!tilePrefab) {
        engine::Log::error("TileGroupCtrl: no tile template, piece not built");
        return;
    }
    const PieceShape shape(tdt.str);
    for (const LayoutCell& cell : shape.cells()) {
        Node* tileNode = Node::instantiate(*tilePrefab, self);
        auto* tile = tileNode->getComponent<TileCtrl>();
        if (cell.blank) {
            if (tile)
                tile->init(TileType::eBlank, cell.row, cell.col, nullptr);
        } else {
            engine::SpritePtr sp;
            if (Common::isGeniusLevel) {
                // The board checks the sheet before it builds a genius level; this is the last guard.
                const long index = Common::geniusSheetIndex(resultRow + cell.row, resultCol + cell.col);
                if (index >= 0 && static_cast<size_t>(index) < spArray.size())
                    sp = spArray[static_cast<size_t>(index)];
                else
                    engine::Log::error("TileGroupCtrl: picture sheet has no image " + std::to_string(index));
            }
            if (tile)
                tile->init(TileType::eManualFill, cell.row, cell.col, sp);
            if (sp)
                addEdge(tileNode);
        }
        const float kx = static_cast<float>(cell.position % 4);
        const float ky = static_cast<float>(cell.position / 4);
        tileNode->setLocalPosition(Vec3((kx + 0.5f) * Common::TILE_WIDTH - W / 2.f,
                                        W / 2.f - (ky + 0.5f) * Common::TILE_HEIGHT, 0.f));
    }
    engine::Vec2 size(static_cast<float>(shape.lastRowWidth()) * Common::TILE_WIDTH,
                      static_cast<float>(shape.rowCount()) * Common::TILE_HEIGHT);
    self->setSize(size);
    if (slot)
        slot->setSize(size);
}

void TileGroupCtrl::addEdge(Node* tileNode) {
    static constexpr const char* kEdgeSprite = "sprites/board/tile_edge";
    Node* edge = tileNode->createChild(kEdgeName);
    edge->setAnchors({0.f, 0.f}, {1.f, 1.f});
    edge->setSizeDelta({0.f, 0.f});
    auto* image = edge->addComponent<engine::Image>();
    image->setSprite(engine::Resources::loadSprite(kEdgeSprite));
    image->setRaycastTarget(false);
}

void TileGroupCtrl::showEdges(bool on) {
    for (TileCtrl* t : tiles())
        if (Node* edge = t->node()->find(kEdgeName))
            edge->setActive(on);
}

void TileGroupCtrl::setTile(TileType type) {
    for (TileCtrl* t : tiles())
        t->init(type);
}

void TileGroupCtrl::setToShadowTile() {
    setTile(TileType::eShadow);
}

void TileGroupCtrl::setDown() {
    for (TileCtrl* t : tiles())
        t->addMaterial();
    // On the board the picture is whole again: its tiles need no edge.
    showEdges(false);
}

void TileGroupCtrl::rollback(Node* parent) {
    for (TileCtrl* t : tiles())
        t->removeMaterial();
    showEdges(true);
    if (!Common::isGeniusLevel)
        setTile(TileType::eManualFill);
    if (!parent)
        return;
    parent->setActive(true);
    node()->setParent(parent, true);
    node()->setLocalPosition(Vec3(0.f));
    node()->setLocalScale(Vec3(1.f));
}

bool TileGroupCtrl::isInArea(RowAndCol rcBegin, RowAndCol targetRc) const {
    for (TileCtrl* t : tiles()) {
        if (t->isBlank)
            continue;
        if (rcBegin.row + t->row == targetRc.row && rcBegin.col + t->col == targetRc.col)
            return true;
    }
    return false;
}

void TileGroupCtrl::fields(engine::FieldVisitor& v) {
    v.field("tilePrefab", tilePrefab);
    v.field("bottomIndex", bottomIndex);
    v.field("resultRow", resultRow);
    v.field("resultCol", resultCol);
}
