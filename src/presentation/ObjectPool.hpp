// ObjectPool: keeps copies of one template object for reuse, so that a view that shows and hides
// many like items need not create and destroy them each time. Up to 11 idle copies are kept,
// inactive, under the parent they were made in; a copy recycled beyond that is destroyed.
#pragma once

#include "engine/core/Types.hpp"

#include <stack>

namespace engine {
class Node;
}

class ObjectPool {
public:
    ObjectPool();

    // The template new copies are made from, and where they go in the tree. No copy is made yet.
    void init(engine::Node* item, engine::Node* parentTransform);
    // An active copy at the world position `pos`: the copy recycled last, or a new one. Null
    // (logged) when the pool has no template.
    engine::Node* get(engine::Vec3 pos);
    // Takes a copy back: kept inactive, or destroyed when more than 10 are already idle.
    void recycle(engine::Node* obj);

    // Idle copies, dead entries included.
    size_t idleCount() const { return _stackPool.size(); }

private:
    std::stack<engine::Weak<engine::Node>> _stackPool;
    engine::Weak<engine::Node> _item;
    engine::Weak<engine::Node> _parentTransform;
    int _maxCount;
};
