// registerRewardsComponents: the rewards' classes in the component registry.
#include "rewards/RegisterRewardsComponents.hpp"

#include "engine/resources/ComponentRegistry.hpp"
#include "rewards/DashboardCtrl.hpp"
#include "rewards/EnglishSwitch.hpp"
#include "rewards/FlyingCoinsCtrl.hpp"
#include "rewards/GameWinCtrl.hpp"
#include "rewards/TopCtrl.hpp"

void registerRewardsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<TopCtrl>();
    ComponentRegistry::add<FlyingCoinsCtrl>();
    ComponentRegistry::add<GameWinCtrl>();
    ComponentRegistry::add<DashboardCtrl>();
    ComponentRegistry::add<EnglishSwitch>();
}
