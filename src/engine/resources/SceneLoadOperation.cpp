// SceneLoadOperation: progress and hand-over between the background work and the main thread.
#include "engine/resources/SceneLoadOperation.hpp"

#include "engine/resources/SceneLoader.hpp"

#include <algorithm>

namespace engine {

SceneLoadOperation::SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

SceneLoadOperation::~SceneLoadOperation() = default;

void SceneLoadOperation::setBackgroundProgress(float fraction) {
    // The background part is the first 90 %; the last step is the activation.
    float p = 0.9f * std::clamp(fraction, 0.f, 1.f);
    float old = progress_.load();
    while (p > old && !progress_.compare_exchange_weak(old, p)) {
    }
}

void SceneLoadOperation::finishBackground(std::shared_ptr<void> document, std::string error) {
    {
        std::lock_guard lock(mutex_);
        document_ = std::move(document);
        backgroundError_ = std::move(error);
    }
    if (backgroundError_.empty())
        setBackgroundProgress(1.f);
    backgroundDone_ = true;
}

} // namespace engine
