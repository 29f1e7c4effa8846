// LoadingSceneCtrl: start-up work and the loading bar.
#include "screens/LoadingSceneCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/SceneLoadOperation.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/Button.hpp"
#include "progress/GameDataManager.hpp"

// Runs the start-up work once and holds the main scene back until the loading bar is full. start
// hands over to loadingRes, which begins the background load with activation switched off; update
// then widens the bar each frame and switches activation on at the end. The bar shows time
// passing, not load progress, and _isLoaded means that the bar is done, not the scene.
void LoadingSceneCtrl::fields(engine::FieldVisitor& v) {
    v.field("onLoadingStart", onLoadingStart);
    v.runtime(_loadingBarRTF);
}

const engine::MethodTable& LoadingSceneCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(&Component::methods(), {MethodTable::method<LoadingSceneCtrl>(
                                                              "LoadLogin", &LoadingSceneCtrl::LoadLogin)});
    return table;
}

void LoadingSceneCtrl::start() {
    loadingRes();
}

void LoadingSceneCtrl::loadingRes() {
    for (const engine::MethodBinding& b : onLoadingStart)
        engine::Button::callBinding(b);
    GameDataManager::instance().loadGameLevelData();
    BridgeManager::initAds();
    _loadingBarRTF = node()->find(kBarPath);
    if (!_loadingBarRTF)
        engine::Log::error(std::string("LoadingSceneCtrl: no loading bar at ") + kBarPath);
    _asyncOpte = engine::SceneManager::get().loadSceneAsync(kMainScene);
    // Set right after the load begins; otherwise the main scene could come in before the bar is
    // full.
    _asyncOpte->setAllowSceneActivation(false);
}

void LoadingSceneCtrl::update() {
    if (_isLoaded)
        return;
    if (!_loadingBarRTF) {
        // Without a bar there is nothing to wait for.
        _isLoaded = true;
        if (_asyncOpte)
            _asyncOpte->setAllowSceneActivation(true);
        return;
    }
    const engine::Vec2 size = _loadingBarRTF->size();
    // From width 0, 53 frames bring the bar to 530; on the 54th, 540 would pass 533, so the width
    // is set to exactly 533 and the scene is released.
    if (size.x + kBarStep < kBarFull) {
        _loadingBarRTF->setSize(engine::Vec2(size.x + kBarStep, size.y));
    } else {
        _loadingBarRTF->setSize(engine::Vec2(kBarFull, size.y));
        _isLoaded = true;
        if (_asyncOpte)
            _asyncOpte->setAllowSceneActivation(true);
    }
}

void LoadingSceneCtrl::LoadLogin() {
    engine::SceneManager::get().loadScene(kLoadingScene);
}
