// test_scene_game: the desktop program with more first scenes, built in code: "test"
// (ShellTestScene) to check drawing, input and sound apart from the game's own scenes, and "quit"
// (QuitTestScene) to check what is on disk after the program ends.
#include "app/Shell.hpp"
#include "program/QuitTestScene.hpp"
#include "program/ShellTestScene.hpp"

int main(int argc, char** argv) {
    return Shell::run(argc, argv,
                      {{"test", [](engine::World& world) { ShellTestScene::build(world); }},
                       {"quit", [](engine::World& world) { QuitTestScene::build(world); }}});
}
