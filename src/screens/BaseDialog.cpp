// BaseDialog: the dialogs' opening animation.
#include "screens/BaseDialog.hpp"

#include "engine/core/Node.hpp"
#include "engine/tween/Tweens.hpp"

// Shrinks the node before starting the tween, so each activation grows it from the small size
// again.
void BaseDialog::openAnimation() {
    engine::Node* n = node();
    n->setLocalScale(engine::Vec3(kStartScale, kStartScale, 1.f));
    engine::Tweens::scale(n, engine::Vec3(1.f), kOpenSeconds);
}

void BaseDialog::onEnable() {
    openAnimation();
}
