// FlyingCoinsCtrl: the coin burst: random spring-out points, then a flight to the counter.
#include "rewards/FlyingCoinsCtrl.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/tween/Tweens.hpp"

using engine::Node;
using engine::Tweens;
using engine::Vec3;

// Copies the template coin a random number of times and gives each copy its own sequence: a spring
// to a random point, then a flight to the target. The copies are children of the container, so
// destroying it ends the whole burst. The copy made last closes the burst: it clears the count,
// removes the container and only then runs completedCall, while the others remove just themselves.
// With no coin to copy, completedCall runs before this method returns.
void FlyingCoinsCtrl::flying(Vec3 dst, EventCallBack completedCall, EventCallBack completedOnceCall) {
    Node* container = node();
    if (container->childCount() == 0) {
        // Nothing to fly: the reward still completes.
        engine::Log::error("FlyingCoinsCtrl: the container has no coin image");
        container->destroy();
        if (completedCall)
            completedCall();
        return;
    }
    const Node* coin = container->child(0);
    count_ = engine::Random::range(5, 10);
    // The copies move in the container's local space, so the world target is converted once,
    // before any of them starts.
    const Vec3 target = container->inverseTransformPoint(dst);
    engine::Weak<Node> self(container);
    engine::Weak<FlyingCoinsCtrl> ctrl(this);
    for (int i = 0; i < count_; ++i) {
        const float r = engine::Random::value();
        const float sx = engine::Random::value() < 0.5f ? -1.f : 1.f;
        const float sy = engine::Random::value() < 0.5f ? -1.f : 1.f;
        Node* copy = Node::instantiate(*coin, container);
        copy->setLocalPosition(Vec3(0.f));
        copy->setActive(true); // the template coin itself may be kept hidden
        // One draw sets both distances: r = 0.25 gives 50 across and 50 up or down, r = 0.5 gives
        // 100 across and 0 vertically. The signs choose the quadrant.
        const Vec3 burst(200.f * r * sx, (100.f - 200.f * r) * sy, 0.f);
        // Every sequence lasts 0.2 + 0.5 = 0.7 s, so the copy started last can stand for the end
        // of the burst.
        const bool last = i == count_ - 1;
        engine::Weak<Node> piece(copy);
        Tweens::sequence()
            .append(Tweens::localMove(copy, burst, kBurstSeconds))
            .append(Tweens::localMove(copy, target, kFlightSeconds))
            .appendCallback([self, ctrl, piece, last, completedCall, completedOnceCall] {
                if (last) {
                    // The container goes with the template coin and any coin still under way.
                    if (FlyingCoinsCtrl* f = ctrl.get())
                        f->count_ = 0;
                    // The callbacks are captured by value and do not depend on the container, so
                    // completedCall still runs after this removal.
                    if (Node* c = self.get())
                        c->destroy();
                    if (completedCall)
                        completedCall();
                } else {
                    if (Node* p = piece.get())
                        p->destroy();
                    if (completedOnceCall)
                        completedOnceCall();
                }
            });
    }
}
