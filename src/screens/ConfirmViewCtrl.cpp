// ConfirmViewCtrl: open every level by a video, or close.
#include "screens/ConfirmViewCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"

// Offers the player a rewarded video that unlocks the levels and jumps to _level, or a plain way
// out. GameManager fills in the level and the close callback after copying the template, and
// start() swaps in the English art. Either way out destroys the whole copy found by copyRoot(),
// but _closeCallback runs just when the player declines.
void ConfirmViewCtrl::fields(engine::FieldVisitor& v) {
    v.field("_level", _level);
    v.field("Title", Title);
    v.field("Video", Video);
    v.field("Again", Again);
    v.field("TitleEnglish", TitleEnglish);
    v.field("VideoEnglish", VideoEnglish);
    v.field("AgainEnglish", AgainEnglish);
}

const engine::MethodTable& ConfirmViewCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<ConfirmViewCtrl>("onClickConfirm", &ConfirmViewCtrl::onClickConfirm),
            MethodTable::method<ConfirmViewCtrl>("onClickNext", &ConfirmViewCtrl::onClickNext),
            MethodTable::method<ConfirmViewCtrl>("Change", &ConfirmViewCtrl::Change),
        });
    return table;
}

void ConfirmViewCtrl::init(int level, EventCallBack closeCallback) {
    _level = level;
    _closeCallback = std::move(closeCallback);
}

void ConfirmViewCtrl::start() {
    Change();
}

void ConfirmViewCtrl::Change() {
    if (!GameDataManager::instance().isEnglish)
        return;
    const std::pair<engine::Image*, const engine::SpritePtr*> swaps[] = {
        {Title, &TitleEnglish}, {Video, &VideoEnglish}, {Again, &AgainEnglish}};
    for (auto& [image, sprite] : swaps)
        if (image) {
            // The sprite goes in first, because the native size is taken from the sprite the image
            // holds.
            image->setSprite(*sprite);
            image->setNativeSize();
        }
}

engine::Node* ConfirmViewCtrl::copyRoot() const {
    engine::Node* parent = node()->parent();
    // A dialog placed straight under the screen manager is its own copy; never take the manager.
    if (!parent || parent->getComponent<GameManager>())
        return node();
    return parent;
}

void ConfirmViewCtrl::onClickConfirm() {
    AudioManager::playButtonSound();
    BridgeManager::reportEvent("video", Common::getModeName() + "_openAllLevel-start", "1");
    // The copy is held weakly and the level by value, so a finished video still unlocks the levels
    // if the dialog has gone by then.
    engine::Weak<engine::Node> copy(copyRoot());
    const int level = _level;
    BridgeManager::showRewardedVideoAd([copy, level] {
        BridgeManager::reportEvent("video", Common::getModeName() + "_openAllLevel-success", "2");
        if (engine::Node* c = copy.get())
            c->destroy();
        auto& gdm = GameDataManager::instance();
        gdm.setIsEasyOpen(true);
        // The level must be stored before showGameView(), which builds the board from curLevel2.
        gdm.setCurLevel2(level);
        // Levels are counted from 0: with 40 levels the highest open index is 39.
        gdm.setMaxOpen(Common::levelCount() - 1);
        if (GameManager* gm = GameManager::instance())
            gm->showGameView();
    });
}

void ConfirmViewCtrl::onClickNext() {
    AudioManager::playButtonSound();
    // Runs while the dialog still exists; the copy is removed afterwards.
    if (_closeCallback)
        _closeCallback();
    copyRoot()->destroy();
}
