// TopCtrl: coins, the level caption, the add-coins video and the back-key exit.
#include "rewards/TopCtrl.hpp"

#include "progress/ScreenCalls.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Time.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <algorithm>
#include <limits>
#include <string>

using engine::Tweens;
using engine::Vec3;

// The strings are the names the view template knows these members by, so renaming a member must
// leave its string alone. inFlight_ is not listed: it is runtime state that starts at 0 with the
// component.
void TopCtrl::fields(engine::FieldVisitor& v) {
    v.field("coinTxt", coinTxt);
    v.field("levelTxt", levelTxt);
    v.field("addCoinTxt", addCoinTxt);
    v.field("CountDown0", CountDown0);
    v.field("IsTiming", IsTiming);
}

const engine::MethodTable& TopCtrl::methods() const {
    using engine::MethodTable;
    // Built on the first call and shared by all instances; the base component's table is its
    // parent. A handler named in a template needs an entry here.
    static const MethodTable table(
        &Component::methods(), {
                                   MethodTable::method<TopCtrl>("onClickSetting", &TopCtrl::onClickSetting),
                                   MethodTable::method<TopCtrl>("onClickAdd", &TopCtrl::onClickAdd),
                                   MethodTable::method<TopCtrl>("initLevelTxt", &TopCtrl::initLevelTxt),
                                   MethodTable::method<TopCtrl>("updateCoinTxt", &TopCtrl::updateCoinTxt),
                               });
    return table;
}

// The total and the level may have changed while the strip was hidden, so both captions are
// rebuilt at each activation.
void TopCtrl::onEnable() {
    initLevelTxt();
    updateCoinTxt();
}

void TopCtrl::update() {
    EixtDetection();
}

void TopCtrl::initLevelTxt() {
    // curLevel2 counts from zero: index 0 reads "Level 1".
    if (levelTxt)
        levelTxt->setText("Level " + std::to_string(GameDataManager::instance().curLevel2() + 1));
}

// Shows the stored total less the coins still flying: with 150 stored and 50 in flight it reads
// 100 until landCoins.
void TopCtrl::updateCoinTxt() {
    if (coinTxt)
        coinTxt->setText(
            std::to_string(GameDataManager::addedCoins(GameDataManager::instance().coins(), -inFlight_)));
}

// The total is stored before the text is rebuilt, because updateCoinTxt reads it back from
// GameDataManager. Spending takes the same path, but showGain ignores amounts below 1.
void TopCtrl::addCoin(int add) {
    auto& gdm = GameDataManager::instance();
    gdm.setCoins(GameDataManager::addedCoins(gdm.coins(), add));
    updateCoinTxt();
    showGain(add);
}

// Touches only what is displayed; the claim has already stored the coins. Amounts add up, so
// bursts of 30 and 50 hold back 80, and the first landing leaves 50.
void TopCtrl::holdCoins(int paid) {
    inFlight_ = GameDataManager::addedCoins(inFlight_, paid);
    updateCoinTxt();
}

void TopCtrl::landCoins(int paid) {
    // Floored at 0: a landing without a matching hold would otherwise turn the amount negative and
    // show more than is stored.
    inFlight_ = std::max(0, GameDataManager::addedCoins(inFlight_, -paid));
    updateCoinTxt();
    showGain(paid);
}

void TopCtrl::showGain(int add) {
    if (add < 1 || !addCoinTxt)
        return;
    engine::Node* label = addCoinTxt->node();
    std::string gain = "+"; // appended, not "+" + ...: GCC 12 reports a false -Wrestrict there
    gain += std::to_string(add);
    addCoinTxt->setText(gain);
    // An earlier gain may have left the label faded, raised or at full size, so scale, alpha and
    // position are all reset before the new run.
    label->setLocalScale(Vec3(0.1f));
    Tweens::scale(label, 1.f, 0.05f);
    label->setActive(true);
    Tweens::fade(addCoinTxt, 1.f, 0.f);
    if (coinTxt)
        label->setLocalPosition(coinTxt->node()->localPosition());
    // Read after the label is back on the total, so the 50-unit rise is measured from there.
    const float y = label->localPosition().y;
    // A second gain while a label still runs starts this one on the same text; the older
    // sequence's callback then hides the label at its own end.
    engine::Weak<engine::Text> text(addCoinTxt);
    // The rise is inserted at time 0 and so runs beside the growth; the fade and the hiding are
    // appended behind. The callback holds the text weakly because the view may be gone by then.
    Tweens::sequence()
        .append(Tweens::scale(label, 1.f, 0.02f))
        .insert(0.f, Tweens::localMoveY(label, y + 50.f, 0.1f))
        .append(Tweens::fade(addCoinTxt, 0.f, 0.5f))
        .appendCallback([text] {
            if (engine::Text* t = text.get()) {
                t->node()->setActive(false);
                t->setColor(engine::Color{1.f, 1.f, 1.f, 1.f});
            }
        });
}

void TopCtrl::onClickSetting() {
    AudioManager::playButtonSound();
    ScreenCalls::showSettingView();
}

// Both events carry the day's count before this video: at 3 they end in "time_3_start" and
// "time_3_success", and 4 is stored.
void TopCtrl::onClickAdd() {
    auto& gdm = GameDataManager::instance();
    BridgeManager::reportEvent("video",
                               "addpuzzlepieces_time_" + std::to_string(gdm.coinsOneDay()) + "_start", "1");
    AudioManager::playButtonSound();
    // The answer may come after this bar is gone, so the callback captures nothing: it reads the
    // count afresh and pays through ScreenCalls, which also refreshes the hint button.
    BridgeManager::showRewardedVideoAd([] {
        auto& data = GameDataManager::instance();
        const int n = data.coinsOneDay();
        BridgeManager::reportEvent("video", "addpuzzlepieces_time_" + std::to_string(n) + "_success", "2");
        data.setCoinsOneDay(n + 1);
        ScreenCalls::addCoin(Common::WATCHVIDEO_COIN);
    });
}

// Polled each frame from update. A first press at 10.0 s sets CountDown0 to 10; a second at 11.5 s
// finds it nonzero and quits. A press is tested before the window is closed below.
void TopCtrl::EixtDetection() {
    const float now = static_cast<float>(engine::Time::time());
    if (engine::Input::backPressed()) {
        // The test is on the press time, not on IsTiming.
        if (CountDown0 != 0.f) {
            engine::Log::info("TopCtrl: back pressed twice, quitting");
            engine::Engine::get().quit();
        } else {
            // 0 means "none pending", so a press in the very first instant is kept as a hair later.
            CountDown0 = now > 0.f ? now : std::numeric_limits<float>::min();
            IsTiming = true;
            BridgeManager::showToast(kExitToast);
        }
    }
    // Closes the window only once more than kExitWindow has passed. For a press at 10.0 s, a frame
    // at 11.5 s asks for the next one in 0.5 s.
    if (IsTiming && now - CountDown0 > kExitWindow) {
        CountDown0 = 0.f;
        IsTiming = false;
    } else if (IsTiming) {
        // A still screen sleeps: the window must close on time, or a press after it quits.
        engine::Engine::get().requestFrameIn(kExitWindow - (now - CountDown0));
    }
}
