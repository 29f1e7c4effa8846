// DashboardCtrl: the swinging arrow, its bands, and the plain and multiplied claims.
#include "rewards/DashboardCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "presentation/TrovikUtil.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "rewards/ViewButtons.hpp"

#include <cmath>

using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

// The swing reaches past the outermost band edge at 32 degrees, so both of its ends lie in the
// lowest multiplier.
constexpr float kSwingDegrees = 40.f;
constexpr float kSwingSeconds = 1.f;
constexpr float kPulseScale = 1.1f;
constexpr float kPulseSeconds = 0.7f;
constexpr float kGetDelay = 2.f;

// Reads the flag afresh on each call, so start(), a press and the payment callback see its value
// at that moment.
bool isChallenge() {
    return GameDataManager::instance().isStartChallenge;
}

} // namespace

// The base's isEndLevel is visited first, then the dial's own fields. btnSelf is set by a press,
// so it goes through runtime() instead of being a named field.
void DashboardCtrl::fields(engine::FieldVisitor& v) {
    GameWinCtrl::fields(v);
    v.field("doubleTxt", doubleTxt);
    v.field("singleTxt", singleTxt);
    v.field("arrowTF", arrowTF);
    v.field("multiple", multiple);
    v.field("Title", Title);
    v.field("Next", Next);
    v.field("TitleEnglish", TitleEnglish);
    v.field("NextEnglish", NextEnglish);
    v.field("Get", Get);
    v.field("Video", Video);
    v.runtime(btnSelf);
}

// The base table is the parent, so onClickNext, onClickBack and gotoMainmenu stay reachable by
// name. "show" has to keep this spelling because start() invokes it by that string.
const engine::MethodTable& DashboardCtrl::methods() const {
    using engine::MethodTable;
    // The buttons pass themselves as the binding's argument: their path below the view's root.
    static const MethodTable table(
        &GameWinCtrl::methods(),
        {
            MethodTable::method<DashboardCtrl>("onClickDouble", &DashboardCtrl::onClickDoubleAt),
            MethodTable::method<DashboardCtrl>("onClickSingle", &DashboardCtrl::onClickSingleAt),
            MethodTable::method<DashboardCtrl>("show", &DashboardCtrl::show),
            MethodTable::method<DashboardCtrl>("Change", &DashboardCtrl::Change),
        });
    return table;
}

float DashboardCtrl::toLocalAngle(float value) {
    return TrovikUtil::toLocalAngle(value);
}

// The bands are symmetric: only the distance from zero counts. Each limit belongs to the inner
// band, so exactly 32 gives 3 and exactly 8 gives 6. An arrow at 345 becomes -15, a distance of
// 15, and gives 4.
int DashboardCtrl::multipleForAngle(float degrees) {
    // fmod keeps the sign of its input, so -40 stays -40 and is shifted to 320 to fit the range
    // toLocalAngle takes. It comes back as -40, a distance of 40, and gives 2.
    float z = std::fmod(degrees, 360.f);
    if (z < 0.f)
        z += 360.f;
    const float m = std::fabs(toLocalAngle(z));
    if (m > 32.f)
        return 2;
    if (m > 20.f)
        return 3;
    if (m > 8.f)
        return 4;
    return 6;
}

void DashboardCtrl::Change() {
    if (!GameDataManager::instance().isEnglish)
        return;
    if (Title)
        Title->setSprite(TitleEnglish);
    if (Next)
        Next->setSprite(NextEnglish);
    // The native size depends on the sprite, so it is taken after the swap. Next keeps the size
    // the view gives it.
    if (Title)
        Title->setNativeSize();
}

void DashboardCtrl::start() {
    Change();
    // The easing slows the arrow near both ends, where the multiplier is 2, and makes it quickest
    // around zero, where it is 6.
    if (arrowTF)
        Tweens::sequence()
            .append(Tweens::localRotate(arrowTF, Vec3(0.f, 0.f, -kSwingDegrees), kSwingSeconds)
                        .setEase(engine::Ease::InOutSine))
            .append(Tweens::localRotate(arrowTF, Vec3(0.f, 0.f, kSwingDegrees), kSwingSeconds)
                        .setEase(engine::Ease::InOutSine))
            .setLoops(-1, engine::LoopType::Restart)
            .setId(kSwingId);
    if (Node* pulse = node()->find("BtnDouble"))
        Tweens::sequence()
            .append(Tweens::scale(pulse, kPulseScale, kPulseSeconds))
            .append(Tweens::scale(pulse, 1.f, kPulseSeconds))
            .setLoops(-1, engine::LoopType::Restart)
            .setId(kPulseId);
    // The challenge offers no plain claim and asks for no video, so both nodes are hidden;
    // onClickDouble then pays at once.
    if (isChallenge()) {
        if (Get)
            Get->setActive(false);
        if (Video)
            Video->setActive(false);
    } else {
        // Get is not switched off here, so the delayed reveal relies on the template having it
        // inactive.
        invoke("show", kGetDelay);
        if (Video)
            Video->setActive(true);
    }
}

// Keeps multiple and the text in step with the arrow, since a claim pays what the text shows. With
// a level reward of 5 coins, an arrow at 25 degrees gives 3 and the text reads 15. Without an
// arrow both stay as they were.
void DashboardCtrl::update() {
    if (!arrowTF)
        return;
    multiple = multipleForAngle(arrowTF->localEulerAngles().z);
    if (doubleTxt)
        doubleTxt->setText(std::to_string(Common::WIN_ADD_COIN * multiple));
}

void DashboardCtrl::onDestroy() {
    // The plain claim froze every tween of the game; the dial's own went with it, the rest play on.
    if (pausedAll_)
        Tweens::playAll();
}

void DashboardCtrl::show() {
    if (Get)
        Get->setActive(true);
}

engine::Button* DashboardCtrl::buttonAt(const std::string& path) const {
    return viewbuttons::buttonAt(node(), path, "DashboardCtrl");
}

void DashboardCtrl::onClickDoubleAt(const std::string& path) {
    onClickDouble(buttonAt(path));
}

void DashboardCtrl::onClickSingleAt(const std::string& path) {
    onClickSingle(buttonAt(path));
}

int DashboardCtrl::amount() const {
    // The text is written by update() from the bands, so it always holds a number; the band's
    // own amount covers a frame where it has not been written yet.
    int a = Common::WIN_ADD_COIN * multiple;
    // The parse result is ignored because a already holds the band's amount.
    if (doubleTxt)
        viewbuttons::parseAmount(doubleTxt->text(), a);
    return a;
}

// claimed_ is what stops later claims, even if a button is not found by name. Both claims call
// this before claimCoins, so nothing can pay in between.
void DashboardCtrl::beginClaim() {
    claimed_ = true;
    for (const char* name : {"BtnDouble", "BtnSingle"})
        if (Node* n = node()->findDeep(name))
            if (auto* b = n->getComponent<engine::Button>())
                b->setInteractable(false);
    // Get is reached through its own pointer, so its button is covered whatever its node is
    // called.
    if (Get)
        if (auto* b = Get->getComponent<engine::Button>())
            b->setInteractable(false);
}

// The challenge pays within this call; otherwise payment waits for the video's callback. claimed_
// stays false while the video is pending, so the plain claim remains open until then, and
// whichever pays first shuts out the other.
void DashboardCtrl::onClickDouble(engine::Button* pressed) {
    if (claimed_)
        return;
    btnSelf = pressed;
    AudioManager::playButtonSound();
    // Copied at the press because update() keeps rewriting the text; the start event carries this
    // amount.
    const std::string amountText = doubleTxt ? doubleTxt->text() : std::to_string(amount());
    const Vec3 source = doubleTxt ? doubleTxt->node()->position() : node()->position();
    // The video and the coin flight end after this call has returned, when the dial may be gone,
    // so their callbacks hold it weakly.
    engine::Weak<DashboardCtrl> self(this);
    if (isChallenge()) {
        if (btnSelf)
            btnSelf->setInteractable(false);
        beginClaim();
        // The day's challenge is done and paid in one go.
        const int paid = GameDataManager::instance().claimCoins(
            amount(), [] { GameDataManager::instance().setIsChallengeSuccess(1); });
        ScreenCalls::flyClaimedCoins(paid, source, [self] {
            if (DashboardCtrl* d = self.get())
                d->onClickBack();
        });
        BridgeManager::reportEvent("button", "DailyChallenge_gameWin_getduobei_" + amountText, "0");
        return;
    }
    BridgeManager::reportEvent("video", Common::getModeName() + "_gameWin_getduobei_" + amountText + "_start",
                               "1");
    BridgeManager::showRewardedVideoAd([self] {
        DashboardCtrl* d = self.get();
        // A dial that has gone, or that already paid by the plain claim, pays nothing more.
        if (!d || d->claimed_)
            return;
        // Read afresh: the success event and the payment go by the text at the time of this
        // callback, not at the press.
        const std::string now = d->doubleTxt ? d->doubleTxt->text() : std::to_string(d->amount());
        BridgeManager::reportEvent("video", Common::getModeName() + "_gameWin_getduobei_" + now + "_success",
                                   "2");
        if (d->btnSelf)
            d->btnSelf->setInteractable(false);
        d->beginClaim();
        const int paid = GameDataManager::instance().claimCoins(d->amount());
        const Vec3 from = d->doubleTxt ? d->doubleTxt->node()->position() : d->node()->position();
        ScreenCalls::flyClaimedCoins(paid, from, [self] {
            if (DashboardCtrl* dial = self.get())
                dial->onClickNext();
        });
    });
}

// Pays the fixed level reward whatever band the arrow is in.
void DashboardCtrl::onClickSingle(engine::Button* pressed) {
    if (claimed_)
        return;
    AudioManager::playButtonSound();
    // Comes before the flight starts, so it holds the tweens that exist now, the arrow's swing
    // among them, and not those created later. pausedAll_ makes onDestroy resume them.
    Tweens::pauseAll();
    pausedAll_ = true;
    if (pressed)
        pressed->setInteractable(false);
    beginClaim();
    const Vec3 source = pressed ? pressed->node()->position() : node()->position();
    engine::Weak<DashboardCtrl> self(this);
    const int paid = GameDataManager::instance().claimCoins(Common::WIN_ADD_COIN, [] {
        if (isChallenge())
            GameDataManager::instance().setIsChallengeSuccess(1);
    });
    // onClickNext destroys the view, at once or through the main menu after a last level, and that
    // is what sets the paused tweens going again.
    ScreenCalls::flyClaimedCoins(paid, source, [self] {
        if (DashboardCtrl* d = self.get())
            d->onClickNext();
    });
}
