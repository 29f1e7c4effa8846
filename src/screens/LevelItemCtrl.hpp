// LevelItemCtrl: one level of the level list: its number, lock and video marks and a background
// by state. An opened level starts on a tap; one not yet opened opens by a rewarded video.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"

#include <vector>

namespace engine {
class Node;
class Text;
} // namespace engine

class LevelItemCtrl : public engine::ComponentOf<LevelItemCtrl> {
public:
    static constexpr const char* kClassName = "LevelItemCtrl";

    // The item states; each is also the index of its background in bgTextures.
    enum State { kOpened = 0, kFurthest = 1, kNotOpened = 2, kCurrent = 3 };

    // --- set in the item template ---
    engine::Node* lvObj = nullptr; // the number, a Text on this node
    engine::Node* lockObj = nullptr;
    engine::Node* wenhao = nullptr;            // in place of the number on the furthest level reached
    std::vector<engine::SpritePtr> bgTextures; // by State
    engine::Node* vd = nullptr;                // the video mark
    // Working copy of the mode's opened list while a skip is stored.
    std::vector<bool> temp;

    // Shows level index `level` of the current mode from the stored progress.
    void init(int level);
    void onClickItem();

    // The state init last showed.
    State state() const { return state_; }

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;

private:
    engine::Text* numberText() const;
    State state_ = kNotOpened;
};
