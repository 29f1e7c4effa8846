// World: root nodes and the component lifecycle (awake, enable, start, update, disable, destroy).
#include "engine/core/World.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"

#include <algorithm>

namespace engine {

namespace {

// Components of the active part of a subtree, in tree order.
void collectActive(Node* node, std::vector<Weak<Component>>& out) {
    // An inactive node cuts off its whole branch. Ancestors above the starting node are not looked
    // at, which is why enableSubtree checks activeInHierarchy again.
    if (!node->activeSelf())
        return;
    for (auto& c : node->components())
        out.emplace_back(c.get());
    for (auto& child : node->children())
        collectActive(child.get(), out);
}

// Ignores the active flags on purpose: disabling and destroying must also reach components under
// switched-off nodes. disableComponent then skips those whose onEnable has not run.
void collectAll(Node* node, std::vector<Weak<Component>>& out) {
    for (auto& c : node->components())
        out.emplace_back(c.get());
    for (auto& child : node->children())
        collectAll(child.get(), out);
}

// Null when no engine exists, so a world can still be torn down then; callers test the result
// before using it.
Scheduler* scheduler() {
    return Engine::exists() ? &Engine::get().scheduler() : nullptr;
}

} // namespace

World::~World() {
    clear();
}

Node* World::addRoot(std::unique_ptr<Node> node, int index) {
    Node* raw = node.get();
    // Must come before nodeEntered: enableSubtree skips every component whose node does not report
    // this world.
    raw->setWorldInternal(this);
    // With three roots, index 1 inserts before the second one, while -1, 3 or anything larger
    // appends.
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        roots_.push_back(std::move(node));
    else
        roots_.insert(roots_.begin() + index, std::move(node));
    nodeEntered(raw);
    if (Engine::exists())
        Engine::get().markDirty();
    return raw;
}

void World::addRootQuiet(std::unique_ptr<Node> node) {
    node->setWorldInternal(this);
    roots_.push_back(std::move(node));
}

Node* World::createRoot(std::string_view name) {
    return addRoot(std::make_unique<Node>(std::string(name)));
}

Node* World::findRoot(std::string_view name) const {
    // A root waiting to be destroyed is passed over, so a new root of the same name can be found
    // before the old one is gone.
    for (auto& r : roots_)
        if (r->name() == name && !r->destroyPending())
            return r.get();
    return nullptr;
}

Node* World::find(std::string_view path) const {
    // "Canvas/GameView/Map" looks up the root "Canvas" and asks it for "GameView/Map". Without a
    // slash, substr(0, npos) is the whole path and the root itself is the answer.
    size_t slash = path.find('/');
    Node* root = findRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos)
        return root;
    return root->find(path.substr(slash + 1));
}

std::unique_ptr<Node> World::takeRootQuiet(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [node](auto& r) { return r.get() == node; });
    if (it == roots_.end())
        return nullptr;
    // Ownership moves out before the erase; erasing a slot that still held the node would delete
    // it.
    std::unique_ptr<Node> out = std::move(*it);
    roots_.erase(it);
    out->setWorldInternal(nullptr);
    return out;
}

std::unique_ptr<Node> World::takeRoot(Node* node) {
    // onDisable handlers run while the node is still in roots_ and still has its world.
    nodeLeaving(node);
    return takeRootQuiet(node);
}

bool World::hostLayerShown() const {
    return std::any_of(roots_.begin(), roots_.end(),
                       [](auto& r) { return r->hostLayer() && r->activeSelf(); });
}

int World::rootIndex(const Node* node) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

void World::setRootIndex(Node* node, int index) {
    int current = rootIndex(node);
    if (current < 0)
        return;
    // The node was found, so there is at least one root and the upper bound cannot fall below
    // zero.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()) - 1);
    auto self = std::move(roots_[current]);
    roots_.erase(roots_.begin() + current);
    // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C, then
    // gives B, C, A.
    roots_.insert(roots_.begin() + index, std::move(self));
}

void World::dontDestroyOnLoad(Node* node) {
    // A child marks its topmost ancestor, because unloadScene compares roots only. The
    // isPersistent check keeps a root from being listed twice.
    Node* root = node->root();
    if (!isPersistent(root))
        persistent_.emplace_back(root);
}

bool World::isPersistent(const Node* node) const {
    return std::any_of(persistent_.begin(), persistent_.end(), [node](auto& w) { return w.get() == node; });
}

void World::unloadScene() {
    // The doomed roots are gathered first, so that roots_ is not being walked while nodes are
    // destroyed.
    std::vector<Node*> doomed;
    for (auto& r : roots_)
        if (!isPersistent(r.get()))
            doomed.push_back(r.get());
    for (Node* n : doomed)
        n->destroyNow();
}

void World::clear() {
    // Relies on destroyNow taking the node out of roots_; otherwise the loop would not end. Roots
    // added by handlers meanwhile are destroyed too.
    while (!roots_.empty())
        roots_.back()->destroyNow();
    persistent_.clear();
    pendingStart_.clear();
    pendingDestroy_.clear();
}

// --- lifecycle ---

void World::enableComponent(Component* c) {
    auto& st = c->state();
    if (st.destroyed)
        return;
    if (!st.awakened) {
        // Set before the call, so that a nested enable from inside awake cannot run awake a second
        // time.
        st.awakened = true;
        c->awake();
    }
    // awake may have switched things off again
    if (!c->isActiveAndEnabled() || st.enabledCalled || st.destroyed)
        return;
    // This flag pairs the calls: onDisable runs only after an onEnable, and a repeated enable does
    // nothing.
    st.enabledCalled = true;
    c->onEnable();
    // start waits for startPending. Switching off and on before then queues the component twice,
    // and the started flag lets only one entry through.
    if (!st.started)
        pendingStart_.emplace_back(c);
}

void World::disableComponent(Component* c) {
    auto& st = c->state();
    if (!st.enabledCalled)
        return;
    st.enabledCalled = false;
    c->onDisable();
}

void World::enableSubtree(Node* node) {
    // The list is a snapshot of weak handles, since the handlers called below may destroy
    // components or change the tree.
    std::vector<Weak<Component>> list;
    collectActive(node, list);
    for (auto& w : list) {
        Component* c = w.get();
        // An earlier handler in this loop may have destroyed this component, switched its node off
        // or moved it to another world.
        if (!c || !c->node()->activeInHierarchy() || c->node()->world() != this)
            continue;
        if (!c->enabled()) {
            // Awake runs for disabled components too, as soon as their node is active.
            if (!c->state().awakened) {
                c->state().awakened = true;
                c->awake();
            }
            continue;
        }
        enableComponent(c);
    }
}

void World::disableSubtree(Node* node) {
    std::vector<Weak<Component>> list;
    collectAll(node, list);
    Scheduler* s = scheduler();
    for (auto& w : list) {
        if (Component* c = w.get()) {
            disableComponent(c);
            // onDisable may have destroyed the component, so the weak handle is asked again before
            // the pointer is used.
            if (s && (w.get() == c))
                s->stopRoutines(c); // routines stop with their node, delayed calls do not
        }
    }
}

void World::nodeEntered(Node* node) {
    if (node->activeInHierarchy())
        enableSubtree(node);
}

void World::nodeLeaving(Node* node) {
    if (node->activeInHierarchy())
        disableSubtree(node);
}

void World::leftQuiet(Node* node, bool wasActive) {
    if (wasActive)
        disableSubtree(node);
}

void World::activeChanged(Node* node, bool nowActive) {
    if (nowActive)
        enableSubtree(node);
    else
        disableSubtree(node);
}

void World::componentAdded(Component* c) {
    if (!c->node()->activeInHierarchy())
        return;
    if (!c->enabled()) {
        // A component added disabled is only awakened. When it is enabled later, enableComponent
        // finds the flag set and goes straight to onEnable.
        c->state().awakened = true;
        c->awake();
        return;
    }
    enableComponent(c);
}

void World::componentEnabledChanged(Component* c) {
    if (!c->node() || c->node()->world() != this || !c->node()->activeInHierarchy())
        return;
    if (c->enabled())
        enableComponent(c);
    else
        disableComponent(c);
}

void World::queueDestroy(Node* node) {
    pendingDestroy_.emplace_back(node);
}

void World::destroying(Node* node) {
    std::vector<Weak<Component>> list;
    collectAll(node, list);
    Scheduler* s = scheduler();
    // First everything is switched off, then everything is told it goes.
    if (node->activeInHierarchy())
        for (auto& w : list)
            if (Component* c = w.get())
                disableComponent(c);
    for (auto& w : list) {
        Component* c = w.get();
        if (!c)
            continue;
        auto& st = c->state();
        if (st.destroyed)
            continue;
        // Set before onDestroy, so a nested pass over the same subtree skips this component and
        // enableComponent refuses it.
        st.destroyed = true;
        if (s) {
            s->stopRoutines(c);
            // Delayed calls survive a disable but not destruction, so they are cancelled only
            // here.
            s->cancelInvokes(c);
        }
        // A component whose node was never active has not been awakened and goes without
        // onDestroy.
        if (st.awakened)
            c->onDestroy();
    }
}

// --- frame phases ---

void World::startPending() {
    std::vector<Weak<Component>> pending;
    // The swap leaves an empty queue: components enabled by a start() below are queued for the
    // next call instead of growing the list being walked.
    pending.swap(pendingStart_);
    for (auto& w : pending) {
        Component* c = w.get();
        // A component that is off at this point loses its place; enabling it later queues it
        // again, because started is still false.
        if (!c || c->state().started || c->state().destroyed || !c->isActiveAndEnabled())
            continue;
        if (c->node()->world() != this)
            continue;
        c->state().started = true;
        c->start();
    }
}

void World::updateAll() {
    updateList_.clear();
    for (auto& r : roots_)
        collectActive(r.get(), updateList_);
    for (auto& w : updateList_) {
        Component* c = w.get();
        if (!c)
            continue;
        auto& st = c->state();
        // An earlier update in this pass may have disabled or destroyed this one. A component
        // enabled meanwhile waits until startPending has started it.
        if (!st.started || st.destroyed || !st.enabledCalled || !c->isActiveAndEnabled())
            continue;
        c->update();
    }
    updateList_.clear();
}

void World::flushDestroys() {
    // onDestroy handlers may queue more; a bounded number of passes keeps a cycle from hanging.
    for (int pass = 0; pass < 8 && !pendingDestroy_.empty(); ++pass) {
        std::vector<Weak<Node>> doomed;
        // Nodes queued during this pass land in the emptied member and wait for the next one. A
        // node queued twice is harmless once its weak handle reads null.
        doomed.swap(pendingDestroy_);
        for (auto& w : doomed)
            if (Node* n = w.get())
                n->destroyNow();
    }
    if (!pendingDestroy_.empty())
        Log::warning("World: destroys still queued after 8 passes; they run next frame");
}

} // namespace engine
