// registerRewardsComponents: the rewards' classes in the component registry.
#include "rewards/RegisterRewardsComponents.hpp"

#include "engine/resources/ComponentRegistry.hpp"
#include "rewards/AchieveLeveLitemCtrl.hpp"
#include "rewards/AchievementCtrl.hpp"
#include "rewards/DashboardCtrl.hpp"
#include "rewards/EnglishSwitch.hpp"
#include "rewards/FlyingCoinsCtrl.hpp"
#include "rewards/GameWinCtrl.hpp"
#include "rewards/LuckyCardViewCtrl.hpp"
#include "rewards/SignViewCtrl.hpp"
#include "rewards/TopCtrl.hpp"

// Adds the rewards' component classes to the registry, one typed call for each; a new class that
// scene or template files are to name needs its own line here.
void registerRewardsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<TopCtrl>();
    ComponentRegistry::add<FlyingCoinsCtrl>();
    ComponentRegistry::add<GameWinCtrl>();
    // Listed beside its base GameWinCtrl because each class has its own kClassName.
    ComponentRegistry::add<DashboardCtrl>();
    ComponentRegistry::add<EnglishSwitch>();
    ComponentRegistry::add<SignViewCtrl>();
    ComponentRegistry::add<AchievementCtrl>();
    ComponentRegistry::add<AchieveLeveLitemCtrl>();
    ComponentRegistry::add<LuckyCardViewCtrl>();
}
