// LevelItemCtrl: an item's state from the stored progress, and its tap.
#include "screens/LevelItemCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"

#include <charconv>
#include <string>

using engine::Node;

namespace {

void show(Node* n, bool on) {
    if (n)
        n->setActive(on);
}

// An unset node counts as hidden, so onClickItem can test vd and lockObj without null checks of
// its own.
bool shown(const Node* n) {
    return n && n->activeSelf();
}

} // namespace

void LevelItemCtrl::fields(engine::FieldVisitor& v) {
    v.field("lvObj", lvObj);
    v.field("lockObj", lockObj);
    v.field("wenhao", wenhao);
    v.field("bgTextures", bgTextures);
    v.field("vd", vd);
}

const engine::MethodTable& LevelItemCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(&Component::methods(), {MethodTable::method<LevelItemCtrl>(
                                                              "onClickItem", &LevelItemCtrl::onClickItem)});
    return table;
}

engine::Text* LevelItemCtrl::numberText() const {
    return lvObj ? lvObj->getComponent<engine::Text>() : nullptr;
}

// Levels count from 0 here and from 1 on screen: level 0 shows "1", and onClickItem turns that
// text back into the index.
void LevelItemCtrl::init(int level) {
    auto& gdm = GameDataManager::instance();
    const int maxOpen = gdm.maxOpen();
    show(wenhao, false);
    if (engine::Text* t = numberText())
        t->setText(std::to_string(level + 1));
    // A level is open once started or opened by a video, and so are the mode's current level and
    // every won level, which the player has earned whether or not they were started since.
    auto in = [level](const std::vector<bool>& list) {
        // A level past the list's end counts as not opened, so the list may be shorter than the
        // level count: with three entries, index 3 gives false.
        return level >= 0 && static_cast<size_t>(level) < list.size() && list[static_cast<size_t>(level)];
    };
    const bool isOpen = in(gdm.openList()) || in(gdm.winList()) || level == gdm.curLevel2() ||
                        level < Common::VIDEO_LEVEL_BEGIN;
    if (isOpen) {
        show(lockObj, false);
        show(lvObj, true);
        // The order decides the state: a level that is both current and furthest becomes kCurrent
        // and keeps its number instead of the wenhao mark.
        if (level == gdm.curLevel2()) {
            state_ = kCurrent;
        } else if (level == maxOpen) {
            state_ = kFurthest;
            show(wenhao, true);
            show(lvObj, false);
        } else {
            state_ = kOpened;
        }
        show(vd, false);
    } else {
        show(vd, true);
        state_ = kNotOpened;
    }
    // kCurrent is 3, so bgTextures needs four entries to cover every state; with fewer, the image
    // keeps its present sprite.
    if (auto* image = node()->getComponent<engine::Image>();
        image && static_cast<size_t>(state_) < bgTextures.size())
        image->setSprite(bgTextures[static_cast<size_t>(state_)]);
}

void LevelItemCtrl::onClickItem() {
    // A locked item without the video mark ignores the tap before any sound is played. With the
    // mark the tap goes on, as it leads to the video below.
    if (!shown(vd) && shown(lockObj))
        return;
    AudioManager::playButtonSound();
    engine::Text* t = numberText();
    const std::string text = t ? t->text() : std::string();
    int n = 0;
    // The whole text must be a number of at least 1: "12" gives n = 12 and index 11, while "",
    // "12a" and "0" end in the error.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
        engine::Log::error("LevelItemCtrl: the item shows no level number ('" + text + "')");
        return;
    }
    if (!shown(vd)) {
        GameDataManager::instance().setCurLevel2(n - 1);
        if (GameManager* gm = GameManager::instance())
            gm->showGameView();
        return;
    }
    const std::string where = Common::getModeName() + "_skip_lvl_" + std::to_string(n);
    BridgeManager::reportEvent("video", where + "_start", "1");
    engine::Weak<LevelItemCtrl> self(this);
    // The callback may run after the item is gone, so it holds where and n by value and reaches
    // the item through the weak self; the progress is stored either way.
    BridgeManager::showRewardedVideoAd([self, where, n] {
        BridgeManager::reportEvent("video", where + "_success", "2");
        auto& gdm = GameDataManager::instance();
        gdm.setCurLevel2(n - 1);
        std::vector<bool> list = gdm.openList();
        // Opening n = 5 on a list of three grows it to five entries, the new ones false, before
        // index 4 is set.
        if (list.size() < static_cast<size_t>(n))
            list.resize(static_cast<size_t>(n), false);
        // Checked before the entry is set below, so a level already opened does not send this
        // event again.
        if (!list[static_cast<size_t>(n - 1)])
            BridgeManager::reportEvent(
                "normal", Common::getModeName() + "_startgame_lvl_" + std::to_string(n) + "_deduplication",
                "0");
        list[static_cast<size_t>(n - 1)] = true;
        gdm.setOpenList(list);
        if (LevelItemCtrl* item = self.get())
            item->temp = list;
        gdm.setIsEasyOpen(true);
        gdm.setMaxOpen(Common::levelCount() - 1);
        if (GameManager* gm = GameManager::instance())
            gm->showGameView();
    });
}
