// MainMenuCtrl: the menu's activation work and its buttons.
#include "screens/MainMenuCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"

#include <cstdio>

using engine::Node;

void MainMenuCtrl::fields(engine::FieldVisitor& v) {
    v.field("curLevelTxt", curLevelTxt);
    v.field("everychallenge", everychallenge);
    v.field("play", play);
    v.field("hard", hard);
    v.field("everychallengeBtnBecome", everychallengeBtnBecome);
}

const engine::MethodTable& MainMenuCtrl::methods() const {
    using engine::MethodTable;
    using Self = MainMenuCtrl;
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<Self>("onClickPlay", &Self::onClickPlay),
            MethodTable::method<Self>("onClickEveryDayPlay", &Self::onClickEveryDayPlay),
            MethodTable::method<Self>("onClickSelectLevel", &Self::onClickSelectLevel),
            MethodTable::method<Self>("onClickHard", &Self::onClickHard),
            MethodTable::method<Self>("onClickAchieve", &Self::onClickAchieve),
            MethodTable::method<Self>("onClickQiQiaoBan", &Self::onClickQiQiaoBan),
            MethodTable::method<Self>("JudgeSameDay", &Self::JudgeSameDay),
        });
    return table;
}

std::string MainMenuCtrl::todayText() {
    return Common::todayText();
}

void MainMenuCtrl::onEnable() {
    GameManager* gm = GameManager::instance();
    if (gm)
        gm->showPreviewGameView();
    // This comes before isChallengeSuccess is read: on a new date it clears the earlier win, so
    // the buttons below are laid out for today.
    JudgeSameDay();
    auto& gdm = GameDataManager::instance();
    if (curLevelTxt)
        curLevelTxt->setText(std::to_string(gdm.curLevel2() + 1));
    BridgeManager::showBannerAd(true);
    const std::string today = todayText();
    if (gdm.isChallengeSuccess() == 1) {
        if (everychallengeBtnBecome)
            everychallengeBtnBecome->setActive(true);
        // p doubles as the flag that the move was made, so enabling the menu again on the same day
        // does not move the buttons a second time. With the challenge at A, Play at B and Expert
        // at C, the result is challenge C, Expert B, Play A and p = A. Each position is read
        // before its button moves.
        if (p == engine::Vec3(0.f) && everychallenge && play && hard) {
            // Once per menu: the done challenge goes to the Expert button's place, Expert to
            // Play's, and Play to where the challenge was.
            p = everychallenge->position();
            everychallenge->setPosition(hard->position());
            hard->setPosition(play->position());
            play->setPosition(p);
        }
    } else {
        if (everychallengeBtnBecome)
            everychallengeBtnBecome->setActive(false);
        if (p != engine::Vec3(0.f) && everychallenge && play && hard) {
            // A new day's challenge is not done: the buttons go back to their places.
            const engine::Vec3 expertAt = everychallenge->position();
            // Undoes the move from challenge C, Expert B, Play A: the challenge returns to p (A),
            // Play takes B from Expert, and Expert takes C, which was saved because this line
            // overwrites it.
            everychallenge->setPosition(p);
            play->setPosition(hard->position());
            hard->setPosition(expertAt);
            p = engine::Vec3(0.f);
        }
    }
    // The sign-in waits until level index 1 is reached, and is offered at each showing for as long
    // as the stored date differs from today's.
    if (today != gdm.lastSignedDate() && gdm.maxOpen() >= 1) {
        gdm.setCoinsOneDay(1);
        if (gm)
            gm->showSignView();
    }
}

void MainMenuCtrl::JudgeSameDay() {
    auto& gdm = GameDataManager::instance();
    const engine::LocalDateTime now = engine::Clock::now();
    // Year, month and day become one number: 9 March 2024 gives 20240309. The day alone would
    // repeat every month and miss a change of date.
    const int today = now.year * 10000 + now.month * 100 + now.day;
    // A day of the month kept by an older version never equals a date, so it resets once.
    if (gdm.JudgeDay() == today)
        return;
    // The date goes in with the two resets: a stored date without them would make the next call
    // return early and leave the old win standing.
    GameDataManager::saveTogether([&] {
        gdm.setJudgeDay(today);
        gdm.setIsChallengeSuccess(0);
        gdm.setContinueChallenge(0);
    });
}

// Hiding the node means onEnable runs again when the menu next becomes active, which refreshes the
// date, the level number and the buttons.
void MainMenuCtrl::leave() {
    AudioManager::playButtonSound();
    node()->setActive(false);
}

void MainMenuCtrl::onClickPlay() {
    leave();
    BridgeManager::reportEvent("button", "home_click_PLAY", "0");
    // Set before the view opens, so the normal mode is in force whatever mode was chosen last.
    Common::gameStage = GameStage::eEasy;
    if (GameManager* gm = GameManager::instance())
        gm->showGameView();
}

void MainMenuCtrl::onClickEveryDayPlay() {
    if (GameDataManager::instance().isChallengeSuccess() == 1)
        return; // today's challenge is won: no sound, nothing changes
    leave();
    BridgeManager::reportEvent("button", "home_click_DailyChallenge", "0");
    // Set before the view opens; gameStage stays as it was, since this flag marks the start as the
    // daily challenge.
    GameDataManager::instance().isStartChallenge = true;
    if (GameManager* gm = GameManager::instance())
        gm->showGameView();
}

// Unlike onClickHard it sets no mode, so the list opens on the mode chosen last.
void MainMenuCtrl::onClickSelectLevel() {
    leave();
    if (GameManager* gm = GameManager::instance())
        gm->showSelectLevelView();
}

void MainMenuCtrl::onClickHard() {
    leave();
    BridgeManager::reportEvent("button", "home_click_EXPERT", "0");
    Common::gameStage = GameStage::eHard;
    if (GameManager* gm = GameManager::instance())
        gm->showSelectLevelView();
}

void MainMenuCtrl::onClickAchieve() {
    GameManager* gm = GameManager::instance();
    if (!gm || !gm->achievementView) {
        // A scene without the achievements view: hiding the menu would leave nothing to press.
        engine::Log::info("MainMenuCtrl: no achievements view in this scene");
        return;
    }
    leave();
    BridgeManager::reportEvent("button", "home_click_Achievement", "0");
    gm->showAchievementView();
}

void MainMenuCtrl::onClickQiQiaoBan() {
    // There is no leave() here: the menu stays active and its other buttons remain usable.
    AudioManager::playButtonSound();
    engine::Log::info("MainMenuCtrl: the picture-piece mode has no levels yet");
    BridgeManager::showToast(kComingSoon);
}
