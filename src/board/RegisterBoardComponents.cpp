// registerBoardComponents: the board's classes in the component registry.
#include "board/RegisterBoardComponents.hpp"

#include "board/Fireworks.hpp"
#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "engine/resources/ComponentRegistry.hpp"
#include "presentation/AudioManager.hpp"

// Adds five component types to the engine's registry, one template call per type. A type is
// registered here only by its own line, so a new board component needs another call.
void registerBoardComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::add<GameCtrl>();
    ComponentRegistry::add<TileGroupCtrl>();
    ComponentRegistry::add<TileCtrl>();
    ComponentRegistry::add<Fireworks>();
    ComponentRegistry::add<AudioManager>();
}
