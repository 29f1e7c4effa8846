// ScreenCalls: what the board, the share view, the win screen and the coin sources ask of the
// screen manager. They sit below the screens and do not know them: the screen manager hands over
// its calls while it lives, and until then (or once it has gone) a call does nothing.
#pragma once

#include "engine/core/Types.hpp"

#include <functional>

namespace engine {
class Node;
}

class ScreenCalls {
public:
    using EventCallBack = std::function<void()>;

    struct Calls {
        std::function<void()> showGameView;
        std::function<void()> showMainmenuView;
        std::function<void()> showSettingView;
        std::function<void()> showGameWinView;
        std::function<void()> showLuckyBoxView;
        std::function<void()> hideMask;
        std::function<void()> updateHintBtnState;
        std::function<void(int)> addCoin;
        std::function<void(int, engine::Vec3, EventCallBack)> showFlyingCoinsAnimation;
        std::function<engine::Node*()> gameView;
        std::function<void(int, engine::Vec3, EventCallBack)> flyClaimedCoins;
    };
    static void set(Calls calls);

    static void showGameView();
    static void showMainmenuView();
    static void showSettingView();
    static void showGameWinView();
    static void showLuckyBoxView();
    static void hideMask();
    static void updateHintBtnState();
    // Credits (or, negative, spends) coins through the top bar.
    static void addCoin(int add);
    // Flies `add` coins from `src` to the coin counter; `completedCall` runs when they land.
    static void showFlyingCoinsAnimation(int add, engine::Vec3 src, EventCallBack completedCall);
    // Flies `paid` coins that are already stored with their claim (GameDataManager::claimCoins)
    // from `src` to the counter, which counts them up when they land; then `completedCall` runs.
    static void flyClaimedCoins(int paid, engine::Vec3 src, EventCallBack completedCall);
    // The game view (the board's view), or null.
    static engine::Node* gameView();
};
