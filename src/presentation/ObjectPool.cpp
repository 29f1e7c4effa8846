// ObjectPool: copies handed out from the top of the idle stack or made afresh.
#include "presentation/ObjectPool.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"

using engine::Node;

ObjectPool::ObjectPool() : _maxCount(10) {}

void ObjectPool::init(Node* item, Node* parentTransform) {
    _item = engine::Weak<Node>(item);
    _parentTransform = engine::Weak<Node>(parentTransform);
}

Node* ObjectPool::get(engine::Vec3 pos) {
    Node* copy = nullptr;
    // Copies destroyed elsewhere while idle are passed over.
    while (!copy && !_stackPool.empty()) {
        copy = _stackPool.top().get();
        _stackPool.pop();
    }
    if (!copy) {
        Node* item = _item.get();
        if (!item) {
            engine::Log::error("ObjectPool: no template to copy");
            return nullptr;
        }
        copy = Node::instantiate(*item, _parentTransform.get());
        // Deactivated and then activated like a reused copy, so its activation work runs on
        // every get.
        copy->setActive(false);
    }
    copy->setPosition(pos);
    copy->setActive(true);
    return copy;
}

void ObjectPool::recycle(Node* obj) {
    if (!obj)
        return;
    if (static_cast<int>(_stackPool.size()) > _maxCount) {
        obj->destroy();
        return;
    }
    _stackPool.push(engine::Weak<Node>(obj));
    obj->setActive(false);
}
