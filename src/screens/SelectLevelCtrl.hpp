// SelectLevelCtrl: the level list: the levels of one mode as items in a scroll view, with a tab
// for each mode. The mode decides the tab shown; every showing rereads the items' states.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class Node;
}

class SelectLevelCtrl : public engine::ComponentOf<SelectLevelCtrl> {
public:
    static constexpr const char* kClassName = "SelectLevelCtrl";

    // --- set in the scene ---
    engine::Node* easyContent = nullptr; // items of the normal mode; two levels below a scroll view
    engine::Node* hardContent = nullptr; // items of the expert mode
    engine::Node* itemPrefab = nullptr;  // one level item (LevelItemCtrl)
    engine::Node* selectedBg = nullptr;  // the highlight under the active tab; tabs are children
                                         // "BtnEasy" and "BtnHard" of its grandparent

    // Shows the current mode's tab and items.
    void checkGameStage();
    void onClickEasy();
    void onClickHard();
    void onClickBack();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;
};
