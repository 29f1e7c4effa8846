// LoadingSceneCtrl: the loading scene. It loads the level files, binds the host bridge, loads the
// main scene in the background and fills a bar at a fixed pace; the main scene comes in once the
// bar is full.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

#include <memory>
#include <vector>

namespace engine {
class Node;
class SceneLoadOperation;
} // namespace engine

class LoadingSceneCtrl : public engine::ComponentOf<LoadingSceneCtrl> {
public:
    static constexpr const char* kClassName = "LoadingSceneCtrl";

    static constexpr const char* kMainScene = "MainScene";
    static constexpr const char* kLoadingScene = "LoadingScene";
    static constexpr const char* kBarPath = "Bar1/Bar2";
    static constexpr float kBarStep = 10.f; // units a frame, whatever the real progress
    static constexpr float kBarFull = 533.f;

    bool _isLoaded = false;
    engine::Node* _loadingBarRTF = nullptr;
    std::shared_ptr<engine::SceneLoadOperation> _asyncOpte;
    // Calls the scene binds to the start of loading (the loading screen's artwork switch).
    std::vector<engine::MethodBinding> onLoadingStart;

    void loadingRes();
    // Loads the loading scene again, at once.
    void LoadLogin();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void start() override;
    void update() override;
};
