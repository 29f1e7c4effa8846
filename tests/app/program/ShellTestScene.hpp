// ShellTestScene: the scene the program shows when started with "--scene test": a small board in
// the game's art direction built in code from the engine's UI, to check drawing, input and sound
// before (and besides) the game's own scenes.
#pragma once

namespace engine {
class World;
class Node;
} // namespace engine

class ShellTestScene {
public:
    // Node names that tests look for.
    static constexpr const char* kRoot = "TestScene";
    static constexpr const char* kButton = "TestScene/BtnPlay";
    static constexpr const char* kStatus = "TestScene/Status";
    static constexpr const char* kTray = "TestScene/Tray";
    static constexpr const char* kPreview = "TestScene/Preview";

    // Adds the scene's root to the world. The board's pieces share one light-sweep material that
    // sweeps once shortly after the start and again on every press of the button; the preview
    // shows a capture of the board taken at the end of the first frame.
    static engine::Node* build(engine::World& world);
};
