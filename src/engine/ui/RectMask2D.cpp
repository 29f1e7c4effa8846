// RectMask2D: switching a mask on or off changes what is drawn.
#include "engine/ui/RectMask2D.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

void RectMask2D::onEnable() {
    if (Engine::exists())
        Engine::get().markDirty();
}

void RectMask2D::onDisable() {
    if (Engine::exists())
        Engine::get().markDirty();
}

} // namespace engine
