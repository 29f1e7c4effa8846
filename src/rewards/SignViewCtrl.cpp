// SignViewCtrl: the entry animation, the cell states, and the plain and tripled claims.
#include "rewards/SignViewCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "rewards/EnglishSwitch.hpp"
#include "rewards/ViewButtons.hpp"

using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

// The day count that completes a cycle. today() bounds the stored day by the board's own child
// count, so a board with another number of cells needs this constant changed too.
constexpr int kDays = 7;
constexpr int kTriple = 3;

// Takes the result of a find() directly: where the template lacks the child, the step is skipped.
void setShown(Node* n, bool on) {
    if (n)
        n->setActive(on);
}

} // namespace

void SignViewCtrl::fields(engine::FieldVisitor& v) {
    v.field("signBoard", signBoard);
    v.field("GameEnglish", GameEnglish);
    v.field("Game", Game);
}

// The binding names onClickGet and onClickGetTriple lead to the private versions that take a path
// string, which look the button up and pass it to the public methods of those names.
const engine::MethodTable& SignViewCtrl::methods() const {
    using engine::MethodTable;
    // The buttons pass themselves as the binding's argument: their path below the view's root.
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<SignViewCtrl>("onClickGet", &SignViewCtrl::onClickGetAt),
            MethodTable::method<SignViewCtrl>("onClickGetTriple", &SignViewCtrl::onClickGetTripleAt),
            MethodTable::method<SignViewCtrl>("show", &SignViewCtrl::show),
            MethodTable::method<SignViewCtrl>("Change", &SignViewCtrl::Change),
        });
    return table;
}

// The cycle wraps here, on reading. With seven cells, a stored 7 has no cell and reads as 0, while
// a stored 3 is the fourth cell. A missing or empty board also gives 0, so callers must check that
// a cell exists before they use the index.
int SignViewCtrl::today() const {
    const int d = GameDataManager::instance().signDay();
    const int cells = signBoard ? static_cast<int>(signBoard->childCount()) : 0;
    if (d < 0 || d >= cells) {
        engine::Log::warning("SignViewCtrl: stored sign-in day " + std::to_string(d) +
                             " has no cell; the cycle starts again");
        return 0;
    }
    return d;
}

void SignViewCtrl::onEnable() {
    node()->setLocalScale(Vec3(0.01f, 0.01f, 1.f));
    Tweens::scale(node(), Vec3(1.f), 0.2f);
    if (signBoard) {
        const int d = today();
        for (size_t i = 0; i < signBoard->childCount(); ++i) {
            Node* cell = signBoard->child(i);
            const int at = static_cast<int>(i);
            // With d = 3, cells 0 to 2 get their masks, cell 3 bobs and cells 4 to 6 stay as the
            // template has them.
            if (at < d)
                setShown(cell->find("mask"), true);
            else if (at == d)
                // Today's cell bobs up and down until the view goes.
                Tweens::punchPosition(cell, Vec3(0.f, 5.f, 0.f), 3.f, 10.f, 1.f).setLoops(-1);
        }
    } else {
        engine::Log::error("SignViewCtrl: the view has no sign board");
    }
    // Called by name, so the string must match the "show" entry in methods().
    invoke("show", kGetDelay);
}

void SignViewCtrl::start() {
    Change();
}

void SignViewCtrl::Change() {
    if (!GameDataManager::instance().isEnglish)
        return;
    EnglishSwitch::swapArt(Game, GameEnglish, "SignViewCtrl");
}

void SignViewCtrl::show() {
    setShown(node()->find("btnGet"), true);
}

// A path without a button gives null and the claim still runs; just the switching off of the
// pressed button is left out.
void SignViewCtrl::onClickGetAt(const std::string& path) {
    onClickGet(viewbuttons::buttonAt(node(), path, "SignViewCtrl"));
}

void SignViewCtrl::onClickGetTripleAt(const std::string& path) {
    onClickGetTriple(viewbuttons::buttonAt(node(), path, "SignViewCtrl"));
}

void SignViewCtrl::onClickGet(engine::Button* self) {
    if (claimed_)
        return;
    AudioManager::playButtonSound();
    // The day is read before the claim is stored: it is the day being claimed.
    const int d = today();
    // Where no coin burst can be shown, the landing callback runs inside this call and signDay has
    // already moved on afterwards. Using d keeps the event on the claimed day: d = 2 reports
    // sign_Day_3.
    sign(false);
    BridgeManager::reportEvent("button", "sign_Day_" + std::to_string(d + 1), "0");
    if (self)
        self->setInteractable(false);
}

void SignViewCtrl::onClickGetTriple(engine::Button* self) {
    if (claimed_)
        return;
    AudioManager::playButtonSound();
    BridgeManager::reportEvent("video", "signTriple_Day_" + std::to_string(today() + 1) + "_start", "1");
    // The video can outlast the view and its button, so the callback holds both weakly and checks
    // them again.
    engine::Weak<SignViewCtrl> view(this);
    engine::Weak<engine::Button> pressed(self);
    BridgeManager::showRewardedVideoAd([view, pressed] {
        SignViewCtrl* v = view.get();
        // A view that already paid by the plain claim pays nothing more.
        if (!v || v->claimed_)
            return;
        // Reported before sign(), which may advance the stored day that today() reads.
        BridgeManager::reportEvent("video", "signTriple_Day_" + std::to_string(v->today() + 1) + "_success",
                                   "2");
        if (engine::Button* b = pressed.get())
            b->setInteractable(false);
        v->sign(true);
    });
}

void SignViewCtrl::sign(bool isTriple) {
    // Without a cell to pay from, the claim ends before claimed_ is set: nothing is stored and the
    // buttons stay usable.
    if (claimed_ || !signBoard || signBoard->childCount() == 0)
        return;
    // signDay still names this day until the coins land, so this flag alone blocks a second
    // payment in the meantime.
    claimed_ = true;
    // Both claims stop taking presses: one claim per view.
    viewbuttons::setInteractable(node()->find("btnGet"), false);
    viewbuttons::setInteractable(node()->find("BtnTriple"), false);
    const int d = today();
    Node* cell = signBoard->child(static_cast<size_t>(d));
    setShown(cell->find("mask"), true);
    // Stays 0 when the label is missing or unreadable, as parseAmount leaves it alone on failure.
    // The claim then goes on: it pays nothing, but the day still advances.
    int a = 0;
    Node* coin = cell->find("coin");
    auto* label = coin ? coin->getComponent<engine::Text>() : nullptr;
    if (!label || !viewbuttons::parseAmount(label->text(), a))
        engine::Log::error("SignViewCtrl: day " + std::to_string(d + 1) +
                           " has no whole amount on its coin label");
    engine::Weak<Node> view(node());
    // Holds the day by value and the view weakly, so the sign-in is stored even if the view has
    // gone by the time the coins land.
    auto landed = [view, d] {
        auto& gdm = GameDataManager::instance();
        gdm.setLastSignedDate(Common::todayText());
        // The seventh cell has d = 6: the cycle count goes up and 7 is stored as the day.
        if (d + 1 == kDays)
            gdm.setSignCycles(gdm.signCycles() + 1);
        gdm.setSignDay(d + 1);
        if (Node* v = view.get())
            v->destroy();
        ScreenCalls::hideMask();
    };
    // A label of "50" pays 50 plainly and 150 after the video.
    ScreenCalls::showFlyingCoinsAnimation(isTriple ? kTriple * a : a, cell->position(), std::move(landed));
}
