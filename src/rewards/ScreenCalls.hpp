// ScreenCalls: what the win screen and the coin sources ask of the screen manager. The rewards
// sit below the screens and do not know them: the screen manager hands over its calls while it
// lives, and until then (or once it has gone) a call does nothing.
#pragma once

#include "engine/core/Types.hpp"

#include <functional>

class ScreenCalls {
public:
    using EventCallBack = std::function<void()>;

    struct Calls {
        std::function<void()> showGameView;
        std::function<void()> showMainmenuView;
        std::function<void()> showSettingView;
        std::function<void(int)> addCoin;
        std::function<void(int, engine::Vec3, EventCallBack)> showFlyingCoinsAnimation;
    };
    static void set(Calls calls);

    static void showGameView();
    static void showMainmenuView();
    static void showSettingView();
    // Credits (or, negative, spends) coins through the top bar.
    static void addCoin(int add);
    // Flies `add` coins from `src` to the coin counter; `completedCall` runs when they land.
    static void showFlyingCoinsAnimation(int add, engine::Vec3 src, EventCallBack completedCall);
};
