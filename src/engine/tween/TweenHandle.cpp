// TweenHandle: the settings only a single tween has.
#include "engine/tween/TweenHandle.hpp"

namespace engine {

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (Tween* t = get())
        t->setEase(ease);
    return *this;
}

TweenHandle& TweenHandle::setRelative(bool relative) {
    if (Tween* t = get())
        t->setRelative(relative);
    return *this;
}

} // namespace engine
