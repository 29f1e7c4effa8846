// ScreenCalls: the screen manager's calls, held for the rewards.
#include "rewards/ScreenCalls.hpp"

namespace {
// Holds one set of callbacks in a function-local static, built on first use, and forwards each
// static call to its slot. Every slot is tested first, because calling an empty std::function
// throws.
ScreenCalls::Calls& current() {
    static ScreenCalls::Calls calls;
    return calls;
}
} // namespace

// Replaces the whole set: a slot left empty in the new one goes silent.
void ScreenCalls::set(Calls calls) {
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

void ScreenCalls::addCoin(int add) {
    if (current().addCoin)
        current().addCoin(add);
}

// Without a handler the completedCall is dropped and never runs, so nothing essential may wait on
// it alone.
void ScreenCalls::showFlyingCoinsAnimation(int add, engine::Vec3 src, EventCallBack completedCall) {
    if (current().showFlyingCoinsAnimation)
        current().showFlyingCoinsAnimation(add, src, std::move(completedCall));
}
