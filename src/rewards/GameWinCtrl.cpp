// GameWinCtrl: the level advance on a win, and the ways out of the win screen.
#include "rewards/GameWinCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Node.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"

#include <string>

void GameWinCtrl::fields(engine::FieldVisitor& v) {
    v.field("isEndLevel", isEndLevel);
}

const engine::MethodTable& GameWinCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<GameWinCtrl>("onClickNext", &GameWinCtrl::onClickNext),
            MethodTable::method<GameWinCtrl>("onClickBack", &GameWinCtrl::onClickBack),
            MethodTable::method<GameWinCtrl>("gotoMainmenu", &GameWinCtrl::gotoMainmenu),
        });
    return table;
}

void GameWinCtrl::awake() {
    auto& gdm = GameDataManager::instance();
    if (gdm.isStartChallenge)
        return; // the daily challenge passes no level: the mode's current level stays
    if (gdm.passedLevel >= 0) {
        // The win moved the level on already; after the mode's last level it stayed.
        isEndLevel = gdm.curLevel2() == gdm.passedLevel;
        gdm.passedLevel = -1;
        return;
    }
    const int b = gdm.curLevel2();
    // The setter refuses the level count, so after the last level the index stays where it is.
    gdm.setCurLevel2(b + 1);
    isEndLevel = gdm.curLevel2() == b;
}

void GameWinCtrl::onClickNext() {
    if (isEndLevel) {
        BridgeManager::showToast(kLastLevelToast);
        invoke("gotoMainmenu", 0.2f);
        return;
    }
    node()->destroy();
    auto& gdm = GameDataManager::instance();
    BridgeManager::reportEvent("button",
                               Common::getModeName() + "_next_lvl_" + std::to_string(gdm.curLevel2()), "0");
    if (!gdm.isEasyOpen() && Common::gameStage == GameStage::eEasy)
        gdm.setMaxOpen(Common::levelCount() - 1);
    ScreenCalls::showGameView();
}

void GameWinCtrl::onClickBack() {
    AudioManager::playButtonSound();
    gotoMainmenu();
}

void GameWinCtrl::gotoMainmenu() {
    cancelInvoke();
    node()->setActive(false);
    // A hidden win screen is never shown again: it goes, so that copies do not pile up under the
    // screen manager day after day.
    node()->destroy();
    ScreenCalls::showMainmenuView();
}
