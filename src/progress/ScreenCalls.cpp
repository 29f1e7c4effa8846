// ScreenCalls: the screen manager's calls, held for the parts below the screens.
#include "progress/ScreenCalls.hpp"

namespace {
// The one table of calls, made on first use with every function empty, so a call that comes before
// set() finds nothing to run, whatever order the program's parts start in.
ScreenCalls::Calls& current() {
    static ScreenCalls::Calls calls;
    return calls;
}
} // namespace

void ScreenCalls::set(Calls calls) {
    // Replaces the whole table, not single calls: a member left empty in the new one turns that
    // call off.
    current() = std::move(calls);
}

void ScreenCalls::showGameView() {
    if (current().showGameView)
        current().showGameView();
}

void ScreenCalls::showMainmenuView() {
    if (current().showMainmenuView)
        current().showMainmenuView();
}

void ScreenCalls::showSettingView() {
    if (current().showSettingView)
        current().showSettingView();
}

void ScreenCalls::showGameWinView() {
    if (current().showGameWinView)
        current().showGameWinView();
}

void ScreenCalls::showLuckyBoxView() {
    if (current().showLuckyBoxView)
        current().showLuckyBoxView();
}

void ScreenCalls::hideMask() {
    if (current().hideMask)
        current().hideMask();
}

void ScreenCalls::updateHintBtnState() {
    if (current().updateHintBtnState)
        current().updateHintBtnState();
}

void ScreenCalls::addCoin(int add) {
    if (current().addCoin)
        current().addCoin(add);
}

void ScreenCalls::showFlyingCoinsAnimation(int add, engine::Vec3 src, EventCallBack completedCall) {
    // With no handler the callback is dropped, not run, unlike in flyClaimedCoins.
    if (current().showFlyingCoinsAnimation)
        current().showFlyingCoinsAnimation(add, src, std::move(completedCall));
}

void ScreenCalls::flyClaimedCoins(int paid, engine::Vec3 src, EventCallBack completedCall) {
    // completedCall still runs when there is no handler, so a caller that goes on from it is not
    // left waiting.
    if (current().flyClaimedCoins)
        current().flyClaimedCoins(paid, src, std::move(completedCall));
    else if (completedCall)
        completedCall(); // nothing to show: the coins are stored already
}

engine::Node* ScreenCalls::gameView() {
    // Callers must be ready for null.
    return current().gameView ? current().gameView() : nullptr;
}
