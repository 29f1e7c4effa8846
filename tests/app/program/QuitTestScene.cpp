// QuitTestScene: a component that writes every frame and quits after its last write.
#include "program/QuitTestScene.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/Prefs.hpp"

#include <cstdlib>
#include <memory>

namespace {

class QuitWriter : public engine::ComponentOf<QuitWriter> {
public:
    static constexpr const char* kClassName = "QuitWriter";

    void start() override {
        // A variable that is set but empty counts as not set, so no request is started.
        if (const char* url = std::getenv(QuitTestScene::kStalledUrlVariable); url && *url)
            stalled_ = engine::Http::postForm(url, engine::Http::form({{"ip", "ddd"}}));
    }

    void update() override {
        // The same key is overwritten in every frame, so the store ends up holding the number of
        // the last frame that wrote.
        const int frame = static_cast<int>(engine::Time::frameCount());
        engine::Prefs::instance().setInt(QuitTestScene::kFrameKey, frame);
        engine::currentHost().call("TJ_Event", {std::string(QuitTestScene::kEvent), frame});
        if (frame < QuitTestScene::kLastFrame) {
            // Asks for the next frame at once; with nothing moving, the count might otherwise
            // never reach the last frame.
            engine::Engine::get().requestFrameIn(0.0); // nothing on screen moves
            return;
        }
        // Null in the plain case, which therefore logs neither message.
        if (stalled_)
            engine::Log::info(stalled_->done() ? "QuitTestScene: the request has ended"
                                               : "QuitTestScene: quitting with the request in flight");
        // Called in the same update as the last writes, so no later frame could save them.
        engine::Engine::get().quit();
    }

private:
    // Held as a member so that the request is still owned here while the program quits.
    std::shared_ptr<engine::HttpRequest> stalled_;
};

} // namespace

void QuitTestScene::build(engine::World& world) {
    world.createRoot("QuitTestScene")->addComponent<QuitWriter>();
}
