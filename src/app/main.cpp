// The game's entry point. Until the window backend lands, runs a short headless demo frame loop.
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <cstdio>
#include <memory>

namespace {
class NullBackend : public engine::Backend {
public:
    void pollEvents(engine::Input&) override {}
    void render(engine::World&, bool) override {}
    std::shared_ptr<engine::Texture> capture(engine::Rect) override { return nullptr; }
};
} // namespace

int main() {
    engine::Engine engine(std::make_unique<NullBackend>());
    for (int i = 0; i < 60; ++i)
        engine.step(1.f / 60.f);
    std::printf("headless demo: %ld frames\n", engine.frameCount());
    return 0;
}
