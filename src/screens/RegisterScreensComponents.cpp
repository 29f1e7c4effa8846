// registerScreensComponents: the screens' classes (with the board's and the rewards') in the
// component registry.
#include "screens/RegisterScreensComponents.hpp"

#include "board/RegisterBoardComponents.hpp"
#include "bridge/RecordShareCtrl.hpp"
#include "engine/resources/ComponentRegistry.hpp"
#include "rewards/RegisterRewardsComponents.hpp"
#include "screens/ConfirmViewCtrl.hpp"
#include "screens/GameManager.hpp"
#include "screens/LevelItemCtrl.hpp"
#include "screens/LoadingSceneCtrl.hpp"
#include "screens/MainMenuCtrl.hpp"
#include "screens/SelectLevelCtrl.hpp"
#include "screens/SettingCtrl.hpp"
#include "screens/ToastCtrl.hpp"

// Registers the component classes that scene files refer to by class name, starting with the
// board's and the rewards' through their own functions and then the screens' one by one. startGame
// calls it before it builds or loads the first scene. A new screen component that a scene names
// needs its own line here.
void registerScreensComponents() {
    using engine::ComponentRegistry;
    registerBoardComponents();
    registerRewardsComponents();
    ComponentRegistry::add<GameManager>();
    ComponentRegistry::add<LoadingSceneCtrl>();
    ComponentRegistry::add<MainMenuCtrl>();
    ComponentRegistry::add<SelectLevelCtrl>();
    ComponentRegistry::add<LevelItemCtrl>();
    ComponentRegistry::add<ConfirmViewCtrl>();
    ComponentRegistry::add<SettingCtrl>();
    ComponentRegistry::add<ToastCtrl>();
    // Declared under bridge, yet registered here along with the screens.
    ComponentRegistry::add<RecordShareCtrl>();
}
