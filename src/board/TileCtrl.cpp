// TileCtrl: skins, pictures and the shared sweep material of one tile.
#include "board/TileCtrl.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"
#include "progress/Common.hpp"

#include <string>

namespace {

// Gives a tile its look by changing the Image on its own node, which is looked up afresh on each
// call and may be absent. A full init chooses between a given picture and the skin for the type;
// the short init swaps the skin alone and leaves cell and material as they were.
engine::SpritePtr skinOf(const std::vector<engine::SpritePtr>& skin, TileType type) {
    int index = static_cast<int>(type);
    // With three skins, eTips (3) lands here, as does eBlank (-1): a warning and a null sprite.
    if (index < 0 || static_cast<size_t>(index) >= skin.size()) {
        engine::Log::warning("TileCtrl: no skin for tile type " + std::to_string(index));
        return nullptr;
    }
    return skin[static_cast<size_t>(index)];
}

} // namespace

engine::Image* TileCtrl::image() const {
    return node() ? node()->getComponent<engine::Image>() : nullptr;
}

void TileCtrl::init(TileType type, int r, int c, engine::SpritePtr sp) {
    engine::Image* img = image();
    if (type == TileType::eBlank) {
        if (img)
            img->setEnabled(false);
        // Returning here leaves row and col untouched, so code that matches cells must test
        // isBlank first.
        isBlank = true;
        return;
    }
    if (sp) {
        if (img)
            img->setSprite(std::move(sp));
    } else {
        // A given picture skips this branch, so such a tile gets no material here.
        if (type == TileType::eAutoFill)
            addMaterial();
        if (img)
            img->setSprite(skinOf(skin, type));
    }
    row = r;
    col = c;
}

void TileCtrl::init(TileType type) {
    if (engine::Image* img = image())
        img->setSprite(skinOf(skin, type));
}

void TileCtrl::addMaterial() {
    if (Common::isGeniusLevel)
        return;
    if (engine::Image* img = image())
        img->setMaterial(mat);
}

void TileCtrl::removeMaterial() {
    if (Common::isGeniusLevel)
        return;
    if (engine::Image* img = image())
        img->setMaterial(nullptr);
}

void TileCtrl::fields(engine::FieldVisitor& v) {
    v.field("mat", mat);
    v.field("skin", skin);
    v.field("row", row);
    v.field("col", col);
    v.field("isBlank", isBlank);
}
