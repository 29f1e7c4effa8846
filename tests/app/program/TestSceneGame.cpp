// test_scene_game: the desktop program with one more first scene, "test" (ShellTestScene), built
// in code to check drawing, input and sound apart from the game's own scenes.
#include "app/Shell.hpp"
#include "program/ShellTestScene.hpp"

int main(int argc, char** argv) {
    return Shell::run(argc, argv, {{"test", [](engine::World& world) { ShellTestScene::build(world); }}});
}
