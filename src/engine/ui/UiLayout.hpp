// UiLayout: runs the content size fitters and layout groups once per frame, before drawing.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Types.hpp"

#include <memory>
#include <vector>

namespace engine {

class Component;

// A service in Phase::Tweens (the last phase before drawing, so that children made or removed by
// this frame's updates are laid out in the frame that shows them). Layout groups and fitters sign
// in while enabled. Deeper nodes are laid out first, so a content that fits its children is sized
// before the group above it places it.
class UiLayout : public Service {
public:
    explicit UiLayout(Engine& engine);
    ~UiLayout() override;

    void add(Component* layoutComponent);
    void remove(Component* layoutComponent);
    // Runs every signed-in fitter and group whose node is active now.
    void layoutAll();

private:
    Engine& engine_;
    int hook_ = 0;
    std::shared_ptr<UiLayout*> self_;
    std::vector<Weak<Component>> members_;
};

} // namespace engine
