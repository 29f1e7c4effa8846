// SceneManager: switches the world from one scene file to the next, at once or loaded in the
// background with the switch held back.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/resources/SceneLoadOperation.hpp"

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

    // Where the work of a background load runs: on a worker thread (the desktop's way), or in the
    // frames themselves (a page's, which has no threads to spare). In frames, each frame after the
    // one that asked gives the load `budgetSeconds` at most, and always one piece: the file, a
    // template, a resource, a node of the tree or a component's references; the scene is let in
    // in a frame that did no other work of its load. No frame is then held for the whole load.
    static constexpr double kFrameBudgetSeconds = 0.004;
    void loadInFrames(bool inFrames, double budgetSeconds = kFrameBudgetSeconds);

    // The name of the scene last let in; empty before the first.
    const std::string& activeScene() const { return active_; }

    // The frame's work, run by the Phase::AfterInput hook.
    void process();
    // A switch waits for the next frame, or a loaded scene for its activation. A load still on
    // its worker does not keep the program awake: the worker wakes it when it is done.
    bool wantsFrame() const override;

private:
    struct InFrames; // what a load in frames has still to do
    struct Pending {
        std::shared_ptr<SceneLoadOperation> op;
        std::thread worker; // not joinable for loads built at once
        bool sync = false;
        std::unique_ptr<InFrames> frames; // set for a load in frames
        long startFrame = 0;              // the frame the load was asked for in
        long workedFrame = -1;            // the last frame that did some of its work
    };
    void fail(SceneLoadOperation& op, const std::string& error);
    void activate(SceneLoadOperation& op);
    // Some of a load in frames' work, until `until`; false when it had none left.
    bool advance(Pending& p, double until);

    Engine& engine_;
    int hook_ = 0;
    std::vector<Pending> pending_;
    std::string active_;
#ifdef __EMSCRIPTEN__
    bool inFrames_ = true;
#else
    bool inFrames_ = false;
#endif
    double budget_ = kFrameBudgetSeconds;
};

} // namespace engine
