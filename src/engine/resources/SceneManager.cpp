// SceneManager: scene switches at the start of a frame, background loads on worker threads.
#include "engine/resources/SceneManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/SceneLoader.hpp"
#include "engine/resources/ScenePreloader.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

namespace engine {

struct SceneManager::InFrames {
    std::unique_ptr<ScenePreloader::Job> preload; // until the file and its resources are in
    std::unique_ptr<SceneBuild> build;            // then until the tree is built
};

namespace {

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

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
    pending_.push_back({op, std::thread(), true, nullptr, 0});
    return true;
}

void SceneManager::loadInFrames(bool inFrames, double budgetSeconds) {
    inFrames_ = inFrames;
    budget_ = budgetSeconds;
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>(std::string(name));
    if (inFrames_) {
        // The frame that asked for the load is drawn first; the work starts in the next one.
        auto frames = std::make_unique<InFrames>();
        frames->preload = std::make_unique<ScenePreloader::Job>(op->sceneName());
        pending_.push_back({op, std::thread(), false, std::move(frames), engine_.frameCount()});
        return op;
    }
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
    // The worker keeps its own reference: the game may drop the handle at any time.
    pending_.push_back({op, std::thread(background), false, nullptr, 0});
    return op;
}

bool SceneManager::wantsFrame() const {
    for (const auto& p : pending_)
        if (!p.op->done_ && (p.sync || (p.frames && (p.frames->preload || p.frames->build)) ||
                             (p.op->allow_ && (p.op->backgroundFinished() || p.op->built_))))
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

bool SceneManager::advance(Pending& p, double until) {
    InFrames& f = *p.frames;
    SceneLoadOperation& op = *p.op;
    bool worked = false;
    while ((f.preload || f.build) && (!worked || nowSeconds() < until)) {
        worked = true;
        if (f.preload) {
            const bool over = f.preload->step();
            op.setBackgroundProgress(f.preload->progress());
            if (!over)
                continue;
            ScenePreloader::Output out = f.preload->take();
            f.preload.reset();
            if (!out.document) {
                fail(op, out.error);
                break;
            }
            op.setBackgroundProgress(1.f);
            std::shared_ptr<const nlohmann::json> document = std::move(out.document);
            f.build = std::make_unique<SceneBuild>(std::move(document),
                                                   SceneLoader::sceneResource(op.sceneName()) + ".json",
                                                   SceneLoader::FileKind::Scene);
        } else if (f.build->step()) {
            LoadResult built = f.build->take();
            f.build.reset();
            if (!built.ok())
                fail(op, built.error);
            else
                op.built_ = std::make_unique<LoadResult>(std::move(built));
        }
    }
    return worked;
}

void SceneManager::process() {
    // Activation may start new loads (a loaded scene's awake can call loadScene): walk a copy.
    std::vector<std::shared_ptr<SceneLoadOperation>> ops;
    for (auto& p : pending_)
        ops.push_back(p.op);
    // Loads in frames: a slice of this frame, shared by all of them.
    const double until = nowSeconds() + budget_;
    for (auto& p : pending_)
        if (p.frames && !p.op->done_ && engine_.frameCount() > p.startFrame && advance(p, until))
            p.workedFrame = engine_.frameCount();
    // A load in frames is let in by a frame that did none of its other work.
    auto busy = [this](const SceneLoadOperation& op) {
        for (const auto& p : pending_)
            if (p.op.get() == &op)
                return p.frames &&
                       (p.frames->preload || p.frames->build || p.workedFrame == engine_.frameCount());
        return false;
    };
    for (auto& op : ops) {
        if (op->done_ || busy(*op))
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
        }
        if (op->built_ && op->allow_)
            activate(*op);
    }
    std::erase_if(pending_, [](const Pending& p) { return p.op->done_ && !p.worker.joinable(); });
}

} // namespace engine
