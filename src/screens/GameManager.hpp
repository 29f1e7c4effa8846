// GameManager: the screen manager of the main scene. Every change of screen goes through it: it
// shows and hides the main views, copies the overlay templates under its own object, hands the
// level to the board, chooses and keeps the daily challenge's level, lays the game view out for
// the screen's shape, builds the board preview behind the menu, routes coin rewards through the
// flying coins and asks for banners and interstitials at the screen changes. Reached from
// everywhere through instance().
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

#include <functional>
#include <string>

namespace engine {
class Node;
}
class GameCtrl;
class TopCtrl;

class GameManager : public engine::ComponentOf<GameManager> {
public:
    static constexpr const char* kClassName = "GameManager";

    using EventCallBack = std::function<void()>;

    // Where the sign-in and lucky-card copies go among this object's children (drawing order).
    static constexpr int kOverlaySiblingIndex = 7;

    // The screen manager created last that is still alive; null before the main scene is in.
    static GameManager* instance();

    // --- views, set in the scene ---
    engine::Node* mask = nullptr;
    engine::Node* mainMenuView = nullptr;
    engine::Node* gameView = nullptr; // holds GameCtrl and "Map", "BottomBoard", "GuideView"
    engine::Node* topView = nullptr;  // holds TopCtrl, "GameIcon" (the in-game buttons) and "CoinBg"
    engine::Node* settingView = nullptr;
    engine::Node* selectLevelView = nullptr;
    engine::Node* achievementView = nullptr;
    engine::Node* LeveLShow = nullptr;
    engine::Node* Toast = nullptr; // the in-game toast view; no operation here uses it
    // --- overlay templates, copied under this object when they open ---
    engine::Node* signViewPrefab = nullptr;
    engine::Node* luckyBoxPrefab = nullptr;
    engine::Node* flyingCoinsPrefab = nullptr;
    engine::Node* confirmViewPrefab = nullptr;
    engine::Node* DashboardViewPrefab = nullptr;
    engine::Node* recordSharePrefab = nullptr;

    // The daily challenge's level in the current game view.
    int randomLevel = 0;

    // --- main views ---
    void showMainmenuView();
    // Shows the game view and starts the current level (or the daily challenge's) on the board.
    void showGameView();
    // The board, small and paused, behind the main menu, on the first unwon normal level.
    void showPreviewGameView();
    // Lays the game view out for the screen's aspect ratio.
    void switchPlayBoardToGameView();
    void showSettingView();
    void showSelectLevelView();
    void showAchievementView();

    // --- overlays ---
    // The board is full: interstitial, banner, pause, then the win dial. A won picture level
    // first shows its picture in the share view, whose ways out lead to the lucky cards, whose
    // continue comes back here for the dial (without a second interstitial).
    void showGameWinView();
    void showDashboardView();
    void showSignView();
    void showLuckyBoxView();
    void showConfirmView(int jumpLevel, EventCallBack closeCallback);
    void showRecordShareView();
    void showMask();
    void hideMask();
    void continueGame();

    // --- coins ---
    // A burst of coins flies from the world position `src` to the coin counter; when it lands,
    // `completedCall` runs (if given) and then the coins are added.
    void showFlyingCoinsAnimation(int add, engine::Vec3 src, EventCallBack completedCall);
    // The same burst for coins already stored with their claim: the counter shows them when
    // they land, then `completedCall` runs.
    void flyClaimedCoins(int paid, engine::Vec3 src, EventCallBack completedCall);
    // Adds `add` coins (negative spends) through the top bar and refreshes the hint button.
    void addCoin(int add);
    // The hint button shows the video mark below the hint price and the price from it on.
    void updateHintBtnState();

    // A host toast.
    void showTips(const std::string& msg);

    GameCtrl* gameCtrl() const;
    TopCtrl* topCtrl() const;

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void awake() override;
    void onDestroy() override;

private:
    // Today's challenge level: the stored one, or a new draw that is stored for the rest of the day.
    int chooseChallengeLevel();
    // A copy of an overlay template under this object; null (logged) without a template.
    engine::Node* copyOverlay(engine::Node* prefab, const char* what);
    // A burst of coins from `src` to the counter; `land` runs when the last one arrives (at once
    // without a burst to show).
    void flyCoins(engine::Vec3 src, EventCallBack land);

    // A won picture is on its way through the share view and the lucky cards to the dial.
    bool winDetour_ = false;
};
