// SceneLoadOperation: the handle of a background scene load, with its progress and the switch
// that lets the scene in.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class SceneManager;
struct LoadResult;

// Progress runs from 0 to 0.9 while the file is read and its resources are loaded in the
// background, and stays at 0.9 while activation is held back; once activation is allowed the
// scene is let in at the start of the next frame and progress becomes 1 and isDone() true. A load
// that fails is done too, with failed() and the error (logged once by the scene manager).
// Activation is allowed by default; a loading screen turns it off right after starting the load.
class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::string sceneName);
    ~SceneLoadOperation();
    SceneLoadOperation(const SceneLoadOperation&) = delete;
    SceneLoadOperation& operator=(const SceneLoadOperation&) = delete;

    const std::string& sceneName() const { return sceneName_; }
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_; }
    void setAllowSceneActivation(bool allow) { allow_ = allow; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;

    // Written by the background work.
    void setBackgroundProgress(float fraction); // 0..1 of the background part
    void finishBackground(std::shared_ptr<void> document, std::string error);
    bool backgroundFinished() const { return backgroundDone_.load(); }

    std::string sceneName_;
    std::atomic<float> progress_{0.f};
    std::atomic<bool> backgroundDone_{false};
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;               // guards the two below until backgroundDone_ is set
    std::shared_ptr<void> document_; // the parsed file: an nlohmann::json, opaque to keep the JSON
                                     // library out of the game's headers
    std::string backgroundError_;

    // Main thread only.
    std::unique_ptr<LoadResult> built_; // the tree, built and waiting for activation
    bool allow_ = true;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

} // namespace engine
