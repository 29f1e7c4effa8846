// SceneManager: switches the world from one scene file to the next, at once or loaded in the
// background with the switch held back.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/resources/SceneLoadOperation.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// A service: SceneManager::get() (Engine::get().service<SceneManager>()).
//
// Scenes are assets/scenes/<name>.json (see SceneLoader for the format). Switching destroys every
// root of the world that is not marked with World::dontDestroyOnLoad, then adds the new scene's
// roots (after the persistent ones, so those stay underneath in drawing order), which wakes their
// components.
//
// The switch itself always happens at the start of a frame (Phase::AfterInput), never in the
// middle of one: a button handler that loads a scene is not destroyed under its own feet. A load
// that fails leaves the current scene as it is and logs one line naming the file, the node and the
// field.
class SceneManager : public Service {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;

    static SceneManager& get();

    // Reads and builds the scene now (so the answer says whether it can be loaded) and switches to
    // it at the start of the next frame. A later call before then replaces this one.
    bool loadScene(std::string_view name);
    // Reads the file and loads the resources it names on a worker thread; the tree is built on the
    // main thread once that is done, and the scene is let in once activation is allowed.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);

    // The name of the scene last let in; empty before the first.
    const std::string& activeScene() const { return active_; }

    // The frame's work, run by the Phase::AfterInput hook.
    void process();
    // A switch waits for the next frame, or a loaded scene for its activation. A load still on
    // its worker does not keep the program awake: the worker wakes it when it is done.
    bool wantsFrame() const override;

private:
    struct Pending {
        std::shared_ptr<SceneLoadOperation> op;
        std::thread worker; // not joinable for loads built at once
        bool sync = false;
        std::function<void()> later; // the background part, where there are no threads for it
        long startFrame = 0;         // the frame the load was asked for in
        bool onMainThread = false;   // the background part runs in a frame (a page's): one step a frame
    };
    void fail(SceneLoadOperation& op, const std::string& error);
    void activate(SceneLoadOperation& op);

    Engine& engine_;
    int hook_ = 0;
    std::vector<Pending> pending_;
    std::string active_;
};

} // namespace engine
