// AchievementCtrl: building, ordering and closing the achievements list.
#include "rewards/AchievementCtrl.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "rewards/AchieveLeveLitemCtrl.hpp"

using engine::Node;

void AchievementCtrl::fields(engine::FieldVisitor& v) {
    v.field("achieveContent", achieveContent);
    v.field("levelItemPrefab", levelItemPrefab);
}

const engine::MethodTable& AchievementCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<AchievementCtrl>("onClickBack", &AchievementCtrl::onClickBack),
            MethodTable::method<AchievementCtrl>("checkGameStage", &AchievementCtrl::checkGameStage),
        });
    return table;
}

// Runs on each activation of the view, so progress made since the last visit shows without any
// call from outside.
void AchievementCtrl::onEnable() {
    checkGameStage();
}

void AchievementCtrl::checkGameStage() {
    if (!achieveContent) {
        engine::Log::error("AchievementCtrl: the view has no list container");
        return;
    }
    achieveContent->setActive(false);
    // The scroll component is looked for two levels above the container. If either parent or the
    // component is missing, the list is still filled, just not bound to a scroller.
    Node* scroller = achieveContent->parent() ? achieveContent->parent()->parent() : nullptr;
    if (auto* scroll = scroller ? scroller->getComponent<engine::ScrollRect>() : nullptr)
        scroll->setContent(achieveContent);
    achieveContent->setActive(true);

    if (achieveContent->childCount() > 0) {
        // Refresh in place; an item that moves while refreshed is visited at its new position.
        for (size_t i = 0; i < achieveContent->childCount(); ++i)
            if (auto* item = achieveContent->child(i)->getComponent<AchieveLeveLitemCtrl>()) {
                item->index = static_cast<int>(i);
                item->selection(item->index);
                item->SearchReward();
            }
    } else if (levelItemPrefab) {
        for (int i = 0; i < AchieveLeveLitemCtrl::kLines; ++i) {
            Node* copy = Node::instantiate(*levelItemPrefab, achieveContent);
            copy->setActive(true);
            if (auto* item = copy->getComponent<AchieveLeveLitemCtrl>()) {
                item->index = i;
                item->selection(i);
                item->SearchReward();
            } else {
                engine::Log::error("AchievementCtrl: the line template has no AchieveLeveLitemCtrl");
            }
        }
    } else {
        engine::Log::error("AchievementCtrl: the view has no line template");
    }
    // Comes after the fill because it reads isrewarded, which selection() has just set.
    SearchReward();
}

void AchievementCtrl::SearchReward() {
    if (!achieveContent)
        return;
    // Walks from the end because moving a child to the last place shifts only positions already
    // visited. Going forward, the next child would slip into the current position and be skipped.
    // With A B C D E and B and D finished, the result is A C E D B.
    for (int i = static_cast<int>(achieveContent->childCount()) - 1; i >= 0; --i) {
        Node* child = achieveContent->child(static_cast<size_t>(i));
        auto* item = child->getComponent<AchieveLeveLitemCtrl>();
        const bool finished = item && item->isrewarded;
        engine::Log::debug(std::string("--------item.isrewarded:") + (finished ? "True" : "False"));
        if (finished)
            child->setAsLastSibling();
    }
}

// Removes child 0 each time, since the remaining lines move up after it. The loop stops after five
// lines or when the container is empty, and does nothing if there is no container.
void AchievementCtrl::onClickBack() {
    AudioManager::playButtonSound();
    node()->setActive(false);
    ScreenCalls::showMainmenuView();
    // The next opening builds five fresh lines.
    for (int i = 0; i < AchieveLeveLitemCtrl::kLines && achieveContent && achieveContent->childCount() > 0;
         ++i)
        achieveContent->child(0)->destroyNow();
}
