// SelectLevelCtrl: the tabs, the items made on first showing and reused after, and the way back.
#include "screens/SelectLevelCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/LevelItemCtrl.hpp"

#include <algorithm>
#include <string>

using engine::Node;

// Shows the levels of one mode as a scrolling list under two tabs. Common::gameStage is the shared
// state behind it: the menu or a tab handler sets it, and checkGameStage then picks the container,
// creates the items it lacks, refreshes them all from the stored progress and moves the highlight.
// Activation runs the same method, so the list is up to date on each showing. Leaving pauses the
// game state and returns to the main menu.
void SelectLevelCtrl::fields(engine::FieldVisitor& v) {
    v.field("easyContent", easyContent);
    v.field("hardContent", hardContent);
    v.field("itemPrefab", itemPrefab);
    v.field("selectedBg", selectedBg);
}

const engine::MethodTable& SelectLevelCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<SelectLevelCtrl>("onClickEasy", &SelectLevelCtrl::onClickEasy),
            MethodTable::method<SelectLevelCtrl>("onClickHard", &SelectLevelCtrl::onClickHard),
            MethodTable::method<SelectLevelCtrl>("onClickBack", &SelectLevelCtrl::onClickBack),
            MethodTable::method<SelectLevelCtrl>("checkGameStage", &SelectLevelCtrl::checkGameStage),
        });
    return table;
}

void SelectLevelCtrl::onEnable() {
    checkGameStage();
}

void SelectLevelCtrl::checkGameStage() {
    // Any mode other than eEasy uses the expert container and tab.
    const bool easy = Common::gameStage == GameStage::eEasy;
    const char* tabName = easy ? "BtnEasy" : "BtnHard";
    Node* shown = easy ? easyContent : hardContent;
    Node* other = easy ? hardContent : easyContent;
    if (other)
        other->setActive(false);
    // The highlight sits inside a tab, so its grandparent holds both tabs. Moving it from tab to
    // tab below keeps that true for the next call.
    Node* tabs = selectedBg && selectedBg->parent() ? selectedBg->parent()->parent() : nullptr;
    Node* tab = tabs ? tabs->find(tabName) : nullptr;
    if (!shown) {
        engine::Log::error("SelectLevelCtrl: no item container for the mode");
        return;
    }
    // The scroll view is found two levels above the container. Both containers can share one, so
    // its content is switched to the one being shown.
    Node* scrollNode = shown->parent() ? shown->parent()->parent() : nullptr;
    if (auto* scroll = scrollNode ? scrollNode->getComponent<engine::ScrollRect>() : nullptr)
        scroll->setContent(shown);
    shown->setActive(true);
    // One item per level of the mode. The expert container also serves the picture-piece mode,
    // whose count differs: items it lacks are made, and those past the count are hidden.
    const size_t count = static_cast<size_t>(std::max(Common::levelCount(), 0));
    // Existing children are kept and the loop starts after them: with 12 children and 20 levels it
    // adds "Item13" to "Item20"; with 30 children it adds none, and the loop below hides indices
    // 20 to 29.
    if (itemPrefab)
        for (size_t i = shown->childCount(); i < count; ++i)
            Node::instantiate(*itemPrefab, shown)->setName("Item" + std::to_string(i + 1));
    for (size_t i = 0; i < shown->childCount(); ++i) {
        Node* child = shown->child(i);
        child->setActive(i < count);
        // The child's place is its level index, so the order of children in a container must not
        // change, and other nodes must not be put there.
        if (auto* item = i < count ? child->getComponent<LevelItemCtrl>() : nullptr)
            item->init(static_cast<int>(i));
    }
    if (tab && selectedBg) {
        // The highlight takes its place relative to the new tab. As first child it draws behind
        // the tab's other children, such as a label.
        selectedBg->setParent(tab, false);
        selectedBg->setSiblingIndex(0);
        selectedBg->setLocalPosition(engine::Vec3(0.f, -2.f, 0.f));
    }
}

void SelectLevelCtrl::onClickEasy() {
    AudioManager::playButtonSound();
    Common::gameStage = GameStage::eEasy;
    checkGameStage();
}

void SelectLevelCtrl::onClickHard() {
    AudioManager::playButtonSound();
    Common::gameStage = GameStage::eHard;
    checkGameStage();
}

// Closes the list and goes back to the menu, whichever screen the list was opened from.
void SelectLevelCtrl::onClickBack() {
    AudioManager::playButtonSound();
    node()->setActive(false);
    // Read before gState becomes ePause below; the event is sent just when a game was running. The
    // level is reported counting from 1, so index 4 ends in "_back_home_lvl_5".
    if (Common::gState == GameState::ePlaying) {
        BridgeManager::reportEvent("normal",
                                   Common::getModeName() + "_back_home_lvl_" +
                                       std::to_string(GameDataManager::instance().curLevel2() + 1),
                                   "0");
    }
    Common::gState = GameState::ePause;
    if (GameManager* gm = GameManager::instance())
        gm->showMainmenuView();
}
