// GameManager: screen changes, the game view's layout, the board preview, the daily challenge's
// level, the overlays and the coin rewards.
#include "screens/GameManager.hpp"

#include "board/GameCtrl.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Image.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"
#include "rewards/FlyingCoinsCtrl.hpp"
#include "rewards/TopCtrl.hpp"
#include "screens/ConfirmViewCtrl.hpp"

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// Never destroyed: a world torn down after the program's statics (a test or tool that keeps its
// engine in a static) still unregisters here on its way out.
engine::Weak<GameManager>& registered() {
    static auto* instance = new engine::Weak<GameManager>();
    return *instance;
}

// Scenes may lack some views, so a null node is simply skipped; callers can pass the result of
// find() directly.
void show(Node* n, bool on) {
    if (n)
        n->setActive(on);
}

} // namespace

GameManager* GameManager::instance() {
    return registered().get();
}

// The newest manager takes over the registration and the calls, even while an older one is still
// alive.
void GameManager::awake() {
    registered() = engine::Weak<GameManager>(this);
    // The parts below the screens reach this manager through these calls.
    auto call = [](void (GameManager::*method)()) {
        // Captures only the method pointer and looks the manager up at each call, so a call made
        // after the manager has gone does nothing instead of reaching a dead object.
        return [method] {
            if (GameManager* gm = instance())
                (gm->*method)();
        };
    };
    // The entries fill the Calls struct by position, so their order must follow its members.
    // Several share the type void(), and swapping two of those would still compile.
    ScreenCalls::set({
        call(&GameManager::showGameView),
        call(&GameManager::showMainmenuView),
        call(&GameManager::showSettingView),
        call(&GameManager::showGameWinView),
        call(&GameManager::showLuckyBoxView),
        call(&GameManager::hideMask),
        call(&GameManager::updateHintBtnState),
        [](int add) {
            if (GameManager* gm = instance())
                gm->addCoin(add);
        },
        [](int add, Vec3 src, EventCallBack completedCall) {
            if (GameManager* gm = instance())
                gm->showFlyingCoinsAnimation(add, src, std::move(completedCall));
        },
        [] {
            GameManager* gm = instance();
            return gm ? gm->gameView : nullptr;
        },
        [](int paid, Vec3 src, EventCallBack completedCall) {
            // These coins are already stored, so without a manager only the burst is lost; the
            // callback still runs, or the claiming view would wait for good.
            if (GameManager* gm = instance())
                gm->flyClaimedCoins(paid, src, std::move(completedCall));
            else if (completedCall)
                completedCall();
        },
    });
    updateHintBtnState();
}

void GameManager::onDestroy() {
    // Only the registered manager clears the calls. An older one destroyed after a newer one awoke
    // must leave the newer one's calls in place.
    if (registered().get() == this) {
        registered() = engine::Weak<GameManager>();
        ScreenCalls::set({});
    }
}

void GameManager::fields(engine::FieldVisitor& v) {
    v.field("mask", mask);
    v.field("mainMenuView", mainMenuView);
    v.field("gameView", gameView);
    v.field("topView", topView);
    v.field("settingView", settingView);
    v.field("selectLevelView", selectLevelView);
    v.field("achievementView", achievementView);
    v.field("LeveLShow", LeveLShow);
    v.field("Toast", Toast);
    v.field("signViewPrefab", signViewPrefab);
    v.field("luckyBoxPrefab", luckyBoxPrefab);
    v.field("flyingCoinsPrefab", flyingCoinsPrefab);
    v.field("confirmViewPrefab", confirmViewPrefab);
    v.field("DashboardViewPrefab", DashboardViewPrefab);
    v.field("recordSharePrefab", recordSharePrefab);
}

const engine::MethodTable& GameManager::methods() const {
    using engine::MethodTable;
    using Self = GameManager;
    // showMask has to stay in this table: showRecordShareView schedules it by this name.
    static const MethodTable table(
        &Component::methods(),
        {
            MethodTable::method<Self>("showMainmenuView", &Self::showMainmenuView),
            MethodTable::method<Self>("showGameView", &Self::showGameView),
            MethodTable::method<Self>("showPreviewGameView", &Self::showPreviewGameView),
            MethodTable::method<Self>("showGameWinView", &Self::showGameWinView),
            MethodTable::method<Self>("showDashboardView", &Self::showDashboardView),
            MethodTable::method<Self>("showSignView", &Self::showSignView),
            MethodTable::method<Self>("showLuckyBoxView", &Self::showLuckyBoxView),
            MethodTable::method<Self>("showRecordShareView", &Self::showRecordShareView),
            MethodTable::method<Self>("showSettingView", &Self::showSettingView),
            MethodTable::method<Self>("showSelectLevelView", &Self::showSelectLevelView),
            MethodTable::method<Self>("showAchievementView", &Self::showAchievementView),
            MethodTable::method<Self>("showMask", &Self::showMask),
            MethodTable::method<Self>("hideMask", &Self::hideMask),
            MethodTable::method<Self>("continueGame", &Self::continueGame),
        });
    return table;
}

// Looked up afresh at each use and null in a scene without the game view or its board, so callers
// test the result.
GameCtrl* GameManager::gameCtrl() const {
    return gameView ? gameView->getComponent<GameCtrl>() : nullptr;
}

TopCtrl* GameManager::topCtrl() const {
    return topView ? topView->getComponent<TopCtrl>() : nullptr;
}

// --- main views ---

void GameManager::showMainmenuView() {
    // With the menu already up there is no change of screen: only the mask goes, and no ad is
    // asked for.
    if (mainMenuView && mainMenuView->activeSelf()) {
        hideMask();
        return;
    }
    BridgeManager::showBannerAd(true);
    auto& gdm = GameDataManager::instance();
    // This counter is raised elsewhere; at 2 or more the return to the menu asks for an
    // interstitial and starts counting again.
    if (gdm.showInterstitialAd >= 2) {
        BridgeManager::showInterstitialAd();
        gdm.showInterstitialAd = 0;
    }
    if (topView)
        show(topView->find("GameIcon"), false);
    hideMask();
    // Must come before the menu is shown: the preview built by the menu's activation turns the
    // game view on again, and hiding it afterwards would blank the preview.
    show(gameView, false);
    // The menu's activation builds the board preview in the game view again.
    show(mainMenuView, true);
    gdm.isStartChallenge = false;
}

void GameManager::showGameView() {
    if (Common::gameStage != GameStage::eEasy && Common::gameStage != GameStage::eHard) {
        // Only the normal and expert modes have levels; anything else goes back to the menu
        // rather than to an empty board that could not be left.
        engine::Log::error("GameManager: the mode " + Common::stageName(Common::gameStage) +
                           " has no levels; back to the main menu");
        // The mode is made valid before the menu opens, so the next attempt to play does not end
        // here again.
        Common::gameStage = GameStage::eEasy;
        showMainmenuView();
        return;
    }
    // From here on the mode is known to have levels. The view is made active and laid out before
    // the board's init, which comes last, followed by the guide check.
    BridgeManager::startRecord();
    if (topView)
        show(topView->find("GameIcon"), true);
    if (TopCtrl* top = topCtrl())
        top->initLevelTxt();
    show(selectLevelView, false);
    hideMask();
    show(gameView, true);
    switchPlayBoardToGameView();
    if (gameView)
        show(gameView->find("BottomBoard"), true);
    GameCtrl* board = gameCtrl();
    auto& gdm = GameDataManager::instance();
    if (gdm.isStartChallenge) {
        // A challenge is not one of the numbered levels, so the level display is hidden and
        // curLevel2 stays untouched; the chosen index is kept in randomLevel.
        show(LeveLShow, false);
        randomLevel = chooseChallengeLevel();
        if (board)
            board->init(randomLevel);
    } else {
        show(LeveLShow, true);
        if (board)
            board->init(gdm.curLevel2());
    }
    if (board)
        board->checkToShowGuide();
}

// Returns the level index and also sets Common::gameStage, since an index means nothing without
// its mode. It must therefore run before the board's init, as in showGameView.
int GameManager::chooseChallengeLevel() {
    auto& gdm = GameDataManager::instance();
    // A nonzero flag means a challenge has been drawn: its mode and level are reused, so reopening
    // it gives the same puzzle.
    if (gdm.continueChallenge() != 0) {
        // Anything but "easy" (the default "null" included) is the expert mode.
        Common::gameStage = gdm.saveChallengeGameStage() == "easy" ? GameStage::eEasy : GameStage::eHard;
        return gdm.saveChallengeLevel();
    }
    int level = 0;
    // A draw of 1 picks the expert mode with its own level range, anything else the normal mode.
    // The mode is stored as the text the branch above compares with.
    if (engine::Random::range(0, 2) == 1) {
        Common::gameStage = GameStage::eHard;
        gdm.setSaveChallengeGameStage("hard");
        level = engine::Random::range(10, 21);
    } else {
        Common::gameStage = GameStage::eEasy;
        gdm.setSaveChallengeGameStage("easy");
        level = engine::Random::range(31, 90);
    }
    // The flag is set after the mode and level, so once it reads nonzero both belong to a finished
    // draw.
    gdm.setSaveChallengeLevel(level);
    gdm.setContinueChallenge(1);
    return level;
}

void GameManager::switchPlayBoardToGameView() {
    if (!gameView)
        return;
    // Cast to float before dividing, since an integer ratio would drop the fraction the thresholds
    // below depend on.
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    const float r = h / w;
    Node* map = gameView->find("Map");
    Node* bottom = gameView->find("BottomBoard");
    // The guide gets 952 units of height below a ratio of 2.0 and 1200 from there up to 2.2;
    // taller screens keep the template's size. A 1080 by 1920 screen has 1.78 and takes the first.
    if (Node* guide = gameView->find("GuideView")) {
        if (r < 2.0f)
            guide->setSize(Vec2(750.f, 952.f));
        else if (r < 2.2f)
            guide->setSize(Vec2(750.f, 1200.f));
    }
    // Undoes the smaller scale and raised position that showPreviewGameView gives the map.
    if (map) {
        map->setLocalScale(Vec3(1.f));
        map->setLocalPosition(Vec3(0.f, 66.f, 0.f));
    }
    // In a layout 750 units wide, the bottom edge lies half the scaled height below the centre,
    // and the board sits 250 above it. For 1080 by 1920: 1920 / (1080 / -750) is about -1333, half
    // is -667, plus 250 gives -417.
    if (bottom)
        bottom->setLocalPosition(Vec3(0.f, h / (w / -750.f) * 0.5f + 250.f, 0.f));
}

void GameManager::showPreviewGameView() {
    // Runs first because it sets the map to its full-size place; the preview's own scale and
    // position then replace that.
    switchPlayBoardToGameView();
    show(gameView, true);
    if (!gameView)
        return;
    if (Node* map = gameView->find("Map")) {
        map->setLocalScale(Vec3(0.6f, 0.6f, 1.f));
        map->setLocalPosition(Vec3(0.f, 210.f, 0.f));
        if (auto* image = map->getComponent<engine::Image>())
            image->setEnabled(false);
    }
    show(gameView->find("BottomBoard"), false);
    // The preview shows a normal level whatever was played last, so the mode is set before the
    // level is looked up and the board built.
    Common::gameStage = GameStage::eEasy;
    auto& gdm = GameDataManager::instance();
    const std::vector<bool> won = gdm.isEasyWin();
    const int count = Common::levelCount(GameStage::eEasy);
    // A list shorter than the level count treats the missing entries as unwon: with 5 wins stored,
    // index 5 is chosen. When every level is won nothing is set, and curLevel2 stays as it was.
    for (int i = 0; i < count; ++i)
        if (i >= static_cast<int>(won.size()) || !won[static_cast<size_t>(i)]) {
            gdm.setCurLevel2(i);
            break;
        }
    if (GameCtrl* board = gameCtrl())
        board->init(gdm.curLevel2());
    // Paused after the board's init, so that whatever state init leaves, the board behind the menu
    // does not play.
    Common::gState = GameState::ePause;
}

void GameManager::showSettingView() {
    const bool menu = mainMenuView && mainMenuView->activeSelf();
    // A level that could not be built is paused for good: the dialog is its way back.
    GameCtrl* board = gameCtrl();
    const bool stuck = board && board->levelRejected() && gameView && gameView->activeSelf();
    // A hint waiting for a video the host may never answer must not keep the player in.
    const bool waitingHint = board && board->hintVideoWaiting();
    // Outside the menu the dialog normally opens only during play, so a press while the win
    // screens have the game paused is ignored. The two flags above are the exceptions.
    if (!menu && !stuck && !waitingHint && Common::gState != GameState::ePlaying)
        return;
    // The wait is given up before the dialog opens; this flag is only true with a board, so the
    // pointer needs no test.
    if (waitingHint)
        board->leaveHintVideo();
    BridgeManager::showBannerAd(true);
    BridgeManager::stopRecord();
    showMask();
    show(settingView, true);
}

void GameManager::showSelectLevelView() {
    BridgeManager::showBannerAd(true);
    show(mainMenuView, false);
    showMask();
    show(selectLevelView, true);
}

void GameManager::showAchievementView() {
    if (!achievementView) {
        // Without the view, hiding the menu behind the mask would leave nothing to press.
        engine::Log::info("GameManager: no achievements view in this scene; staying where we are");
        return;
    }
    BridgeManager::showBannerAd(true);
    show(mainMenuView, false);
    showMask();
    show(achievementView, true);
}

// --- overlays ---

Node* GameManager::copyOverlay(Node* prefab, const char* what) {
    if (!prefab) {
        engine::Log::info(std::string("GameManager: no ") + what + " template in this scene; nothing opened");
        return nullptr;
    }
    return Node::instantiate(*prefab, node());
}

void GameManager::showGameWinView() {
    // Cleared before the dial opens, so the next win starts again with its own interstitial and
    // pause.
    if (winDetour_) {
        // Back from the lucky cards of this win: its interstitial and pause have happened.
        winDetour_ = false;
        showDashboardView();
        return;
    }
    BridgeManager::showInterstitialAd();
    BridgeManager::showBannerAd(true);
    Common::gState = GameState::ePause;
    // Both templates are required: the route back to the dial runs through the share view and then
    // the lucky cards, and with either missing the win would never reach its dial.
    if (Common::isGeniusLevel && recordSharePrefab && luckyBoxPrefab) {
        winDetour_ = true;
        showRecordShareView();
        return;
    }
    showDashboardView();
}

void GameManager::showDashboardView() {
    BridgeManager::showBannerAd(true);
    copyOverlay(DashboardViewPrefab, "win dial");
    showMask();
}

void GameManager::showSignView() {
    Node* copy = copyOverlay(signViewPrefab, "sign-in");
    if (!copy)
        return;
    // Moved to a fixed place in the drawing order instead of staying where the copy was added.
    copy->setSiblingIndex(kOverlaySiblingIndex);
    showMask();
}

void GameManager::showLuckyBoxView() {
    Node* copy = copyOverlay(luckyBoxPrefab, "lucky-card");
    if (!copy)
        return;
    copy->setSiblingIndex(kOverlaySiblingIndex);
    showMask();
}

void GameManager::showConfirmView(int jumpLevel, EventCallBack closeCallback) {
    Node* copy = copyOverlay(confirmViewPrefab, "confirmation");
    if (!copy)
        return;
    // The dialog component sits on the copy's first child, not on its root. The level and callback
    // are handed over right after copying, before the player can press anything.
    ConfirmViewCtrl* dialog =
        copy->childCount() > 0 ? copy->child(0)->getComponent<ConfirmViewCtrl>() : nullptr;
    if (dialog) {
        dialog->_level = jumpLevel;
        dialog->_closeCallback = std::move(closeCallback);
    } else {
        engine::Log::error("GameManager: the confirmation copy has no ConfirmViewCtrl on its first child");
    }
    showMask();
}

void GameManager::showRecordShareView() {
    if (!recordSharePrefab) {
        // Paused behind the mask with no view to leave by, the player would be locked out.
        engine::Log::info("GameManager: no screenshot-share template in this scene; nothing opened");
        return;
    }
    BridgeManager::showBannerAd(true);
    BridgeManager::stopRecord();
    Common::gState = GameState::ePause;
    if (Node* copy = copyOverlay(recordSharePrefab, "screenshot-share"))
        copy->setActive(true);
    // The mask follows a tenth of a second after the copy is opened. The delayed call finds
    // showMask by its name in methods().
    invoke("showMask", 0.1f);
}

void GameManager::showMask() {
    // Drops delayed calls still pending, such as the one from showRecordShareView, since the mask
    // is being shown now.
    cancelInvoke();
    show(mask, true);
}

void GameManager::hideMask() {
    show(mask, false);
}

// Removes the mask only; Common::gState is left as it is.
void GameManager::continueGame() {
    hideMask();
}

// --- coins ---

void GameManager::showFlyingCoinsAnimation(int add, Vec3 src, EventCallBack completedCall) {
    flyCoins(src, [add, completedCall = std::move(completedCall)] {
        // What the landing stores (a sign-in's date and day) is stored with its coins.
        GameDataManager::saveTogether([&] {
            if (completedCall)
                completedCall();
            if (GameManager* gm = GameManager::instance())
                gm->addCoin(add);
        });
    });
}

void GameManager::flyClaimedCoins(int paid, Vec3 src, EventCallBack completedCall) {
    // The counter holds the stored coins back until the burst lands, and then counts them up.
    if (TopCtrl* top = topCtrl())
        top->holdCoins(paid);
    // Remembers the very bar that holds the coins back: another bar, created meanwhile, holds
    // nothing and must not be given this landing.
    engine::Weak<TopCtrl> counter(topCtrl());
    flyCoins(src, [paid, counter, completedCall = std::move(completedCall)] {
        if (TopCtrl* top = counter.get())
            top->landCoins(paid);
        if (GameManager* gm = GameManager::instance())
            gm->updateHintBtnState();
        if (completedCall)
            completedCall();
    });
}

// Each path runs `land` or hands it to the burst, so callers can put the payment itself in it. It
// may run before this returns.
void GameManager::flyCoins(Vec3 src, EventCallBack land) {
    Node* copy = copyOverlay(flyingCoinsPrefab, "flying-coins");
    FlyingCoinsCtrl* coins = copy ? copy->getComponent<FlyingCoinsCtrl>() : nullptr;
    if (!coins) {
        // No burst to show: the reward lands at once.
        if (copy)
            copy->destroy();
        land();
        return;
    }
    copy->setPosition(src);
    // Without a counter to aim at, the coins fly to their own starting point, so the landing still
    // takes place.
    Node* counter = topView ? topView->find("CoinBg") : nullptr;
    const Vec3 dst = counter ? counter->position() : src;
    coins->flying(dst, std::move(land), {});
}

void GameManager::addCoin(int add) {
    // The bar stores the total and shows the gain; the branch below only stores it. The hint
    // button is refreshed after either, as its state depends on the new balance.
    if (TopCtrl* top = topCtrl()) {
        top->addCoin(add);
    } else {
        // A scene without the top bar (the board's own test scene) keeps the balance here.
        auto& gdm = GameDataManager::instance();
        gdm.setCoins(GameDataManager::addedCoins(gdm.coins(), add));
    }
    updateHintBtnState();
}

void GameManager::updateHintBtnState() {
    if (!topView)
        return;
    // Uses the stored total, not the displayed one, so claimed coins still in flight already
    // count. A balance equal to the price shows the coin mark.
    const bool video = GameDataManager::instance().coins() < Common::HINT_PRICE;
    show(topView->find("GameIcon/BtnHint/vd"), video);
    show(topView->find("GameIcon/BtnHint/HintCoin"), !video);
}

void GameManager::showTips(const std::string& msg) {
    BridgeManager::showToast(msg);
}
