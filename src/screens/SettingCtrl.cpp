// SettingCtrl: sound on and off, and leaving a level through the dialog.
#include "screens/SettingCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"

#include <string>

namespace {

// Runs a settings dialog whose state lives elsewhere: the sound switch is kept by GameDataManager,
// and setSoundIMG reads it back to set both the audio and the two images. That method therefore
// runs when the dialog is enabled and again after a flip. The click handlers play the button sound
// first; the three ways out then hide the dialog's node and hand over to GameManager, a step
// skipped when it has no instance. A null image or a sprite list that is too short leaves the
// picture as it was.
void showEntry(engine::Image* target, const std::vector<engine::SpritePtr>& entries, size_t index) {
    if (target && index < entries.size())
        target->setSprite(entries[index]);
}

} // namespace

void SettingCtrl::fields(engine::FieldVisitor& v) {
    v.field("soundbg", soundbg);
    v.field("sound", sound);
    v.field("soundTF", soundTF);
    v.field("soundbgTF", soundbgTF);
}

const engine::MethodTable& SettingCtrl::methods() const {
    using engine::MethodTable;
    // A function-local static: the table is built on the first call and the returned reference
    // stays valid afterwards.
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<SettingCtrl>("onClickMain", &SettingCtrl::onClickMain),
            MethodTable::method<SettingCtrl>("onClickSelectLevel", &SettingCtrl::onClickSelectLevel),
            MethodTable::method<SettingCtrl>("onClickSound", &SettingCtrl::onClickSound),
            MethodTable::method<SettingCtrl>("onClickClose", &SettingCtrl::onClickClose),
        });
    return table;
}

void SettingCtrl::onEnable() {
    BaseDialog::onEnable();
    setSoundIMG();
}

void SettingCtrl::setSoundIMG() {
    const bool on = GameDataManager::instance().soundon();
    if (on)
        AudioManager::audioOpen();
    else
        AudioManager::audioClose();
    // A list with one entry has nothing at index 1, so its image keeps the previous sprite when
    // the sound goes off.
    const size_t entry = on ? 0 : 1;
    showEntry(soundTF, sound, entry);
    showEntry(soundbgTF, soundbg, entry);
}

void SettingCtrl::onClickMain() {
    AudioManager::playButtonSound();
    node()->setActive(false);
    auto& gdm = GameDataManager::instance();
    if (Common::gState == GameState::ePlaying && !gdm.isStartChallenge) {
        // The level is reported counting from one: with curLevel2() at 4 the text ends in
        // "_back_home_lvl_5".
        BridgeManager::reportEvent(
            "normal", Common::getModeName() + "_back_home_lvl_" + std::to_string(gdm.curLevel2() + 1), "0");
        gdm.showInterstitialAd += 1;
    } else if (Common::gState == GameState::ePlaying && gdm.isStartChallenge) {
        BridgeManager::reportEvent("normal", "DailyChallenge_back_home", "0");
    }
    // Cleared after the branches above, which read this flag and gState to choose the event;
    // resetting either one earlier would report a challenge as a normal level or nothing.
    gdm.isStartChallenge = false;
    Common::gState = GameState::ePause;
    if (GameManager* gm = GameManager::instance())
        gm->showMainmenuView();
}

void SettingCtrl::onClickSelectLevel() {
    AudioManager::playButtonSound();
    node()->setActive(false);
    GameDataManager::instance().isStartChallenge = false;
    if (GameManager* gm = GameManager::instance())
        gm->showSelectLevelView();
}

void SettingCtrl::onClickSound() {
    // The click plays with the old setting: switching the sound on is silent.
    AudioManager::playButtonSound();
    auto& gdm = GameDataManager::instance();
    gdm.setSoundon(!gdm.soundon());
    setSoundIMG();
}

void SettingCtrl::onClickClose() {
    AudioManager::playButtonSound();
    node()->setActive(false);
    if (GameManager* gm = GameManager::instance())
        gm->continueGame();
}
