// SceneManager: scene switches at the start of a frame, background loads on worker threads.
#include "engine/resources/SceneManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/SceneLoader.hpp"
#include "engine/resources/ScenePreloader.hpp"

#include <nlohmann/json.hpp>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    hook_ = engine_.addHook(Phase::AfterInput, [this] { process(); });
}

SceneManager::~SceneManager() {
    engine_.removeHook(hook_);
    for (auto& p : pending_)
        p.op->cancel_ = true;
    for (auto& p : pending_)
        if (p.worker.joinable())
            p.worker.join();
}

SceneManager& SceneManager::get() {
    return Engine::get().service<SceneManager>();
}

void SceneManager::fail(SceneLoadOperation& op, const std::string& error) {
    op.failed_ = true;
    op.done_ = true;
    op.error_ = error;
    op.built_.reset();
    Log::error("Scene '" + op.sceneName() + "' not loaded: " + error);
}

bool SceneManager::loadScene(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>(std::string(name));
    LoadResult built = SceneLoader::loadScene(name);
    if (!built.ok()) {
        fail(*op, built.error);
        return false;
    }
    // A newer switch replaces one that has not happened yet.
    for (auto& p : pending_)
        if (p.sync) {
            p.op->done_ = true;
            p.op->built_.reset();
        }
    std::erase_if(pending_, [](const Pending& p) { return p.sync; });
    op->built_ = std::make_unique<LoadResult>(std::move(built));
    op->progress_ = 0.9f;
    op->backgroundDone_ = true;
    pending_.push_back({op, std::thread(), true, {}, 0, false});
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>(std::string(name));
    auto background = [op] {
        auto out = ScenePreloader::run(
            op->sceneName(), [&op](float f) { op->setBackgroundProgress(f); }, op->cancel_);
        op->finishBackground(std::move(out.document), std::move(out.error));
        Engine::wake();
#ifndef __EMSCRIPTEN__
        // Decoding may have left SDL error texts in this thread's storage; SDL frees them only
        // for its own threads.
        SDL_TLSCleanup();
#endif
    };
#ifdef __EMSCRIPTEN__
    // A page has no threads to spare: the background part runs on the main thread at the start
    // of the next frame, so the frame that asked for the load is drawn first; the scene then
    // waits for its activation like any other.
    pending_.push_back({op, std::thread(), false, background, engine_.frameCount(), true});
#else
    // The worker keeps its own reference: the game may drop the handle at any time.
    pending_.push_back({op, std::thread(background), false, {}, 0, false});
#endif
    return op;
}

bool SceneManager::wantsFrame() const {
    for (const auto& p : pending_)
        if (!p.op->done_ && (p.sync || p.later || (p.op->allow_ && p.op->backgroundFinished())))
            return true;
    return false;
}

void SceneManager::activate(SceneLoadOperation& op) {
    std::unique_ptr<LoadResult> built = std::move(op.built_);
    World& world = engine_.world();
    world.unloadScene();
    for (auto& root : built->roots)
        world.addRoot(std::move(root));
    active_ = op.sceneName();
    op.progress_ = 1.f;
    op.done_ = true;
    engine_.markDirty();
}

void SceneManager::process() {
    // Activation may start new loads (a loaded scene's awake can call loadScene): walk a copy.
    std::vector<std::shared_ptr<SceneLoadOperation>> ops;
    for (auto& p : pending_)
        ops.push_back(p.op);
    bool ranLater = false;
    for (auto& p : pending_)
        if (p.later && engine_.frameCount() > p.startFrame) {
            auto later = std::move(p.later);
            p.later = nullptr;
            later();
            p.startFrame = engine_.frameCount();
            ranLater = true;
        }
    // In a page that work ran on the main thread: the tree is built in the next frame, and let in
    // the frame after, so that no one task holds the page for all three.
    if (ranLater)
        return;
    // Loads whose background part ran on the main thread (a page's).
    auto inPage = [this](const SceneLoadOperation& op) {
        for (const auto& p : pending_)
            if (p.op.get() == &op)
                return p.onMainThread;
        return false;
    };
    for (auto& op : ops) {
        if (op->done_)
            continue;
        if (!op->built_ && op->backgroundFinished()) {
            for (auto& p : pending_)
                if (p.op == op && p.worker.joinable())
                    p.worker.join();
            std::shared_ptr<void> document;
            std::string error;
            {
                std::lock_guard lock(op->mutex_);
                document = std::move(op->document_);
                error = std::move(op->backgroundError_);
            }
            if (!document) {
                fail(*op, error);
                continue;
            }
            const auto& doc = *static_cast<const nlohmann::json*>(document.get());
            LoadResult built = SceneLoader::build(doc, SceneLoader::sceneResource(op->sceneName()) + ".json",
                                                  SceneLoader::FileKind::Scene);
            if (!built.ok()) {
                fail(*op, built.error);
                continue;
            }
            op->built_ = std::make_unique<LoadResult>(std::move(built));
            if (inPage(*op))
                continue;
        }
        if (op->built_ && op->allow_)
            activate(*op);
    }
    std::erase_if(pending_, [](const Pending& p) { return p.op->done_ && !p.worker.joinable(); });
}

} // namespace engine
