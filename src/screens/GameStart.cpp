// GameStart: services, component classes, first scene.
#include "screens/GameStart.hpp"

#include "engine/core/Engine.hpp"
#include "engine/resources/SceneManager.hpp"
#include "screens/RegisterScreensComponents.hpp"

bool startGame(engine::Engine& engine, GameStart start) {
    engine::installStandardServices(engine, std::move(start.services));
    // Every class the game's scenes name, before the first scene is read.
    registerScreensComponents();
    if (start.build) {
        start.build(engine.world());
        return true;
    }
    return engine.service<engine::SceneManager>().loadScene(start.scene);
}
