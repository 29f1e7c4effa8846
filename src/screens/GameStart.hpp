// GameStart: the one way the game starts, for the program, the screenshot programs and the
// tests: the engine's services with the process-wide parts it is handed, every class the scenes
// name, then the first scene.
#pragma once

#include "engine/runtime/StandardServices.hpp"

#include <functional>
#include <string>

namespace engine {
class Engine;
class World;
} // namespace engine

struct GameStart {
    engine::ProcessServices services;
    // The first scene, from assets/scenes: the loading scene for a player.
    std::string scene = "LoadingScene";
    // When set, builds the first scene in code instead of reading `scene`.
    std::function<void(engine::World&)> build;
};

// Starts the game on an engine whose backend is ready. False (logged) when the first scene cannot
// be loaded; the scene comes in at the start of the next frame.
bool startGame(engine::Engine& engine, GameStart start = {});
