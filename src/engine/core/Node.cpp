// Node: tree, active flags, transform and layout rectangle, cloning and destroying.
#include "engine/core/Node.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace engine {

// Keeps a tree of nodes in which a parent owns its children and components, while the link back to
// the parent is a raw pointer. The world is read from the topmost node, so tree changes unlink and
// relink first and then tell that World what entered, left or changed its active state.
// Rectangles, positions and matrices are not cached: they are worked out on demand from the
// anchors and offsets by walking up the parents. Cloning copies the whole subtree first and
// redirects its references in a second walk. Visible changes mark the engine dirty so that the
// frame is redrawn.
Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Children go first, then this node's components, so that a component's destructor never
    // sees a half-destroyed subtree below it.
    children_.clear();
    components_.clear();
}

std::string Node::path() const {
    if (!parent_)
        return name_;
    return parent_->path() + "/" + name_;
}

World* Node::world() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->world_;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n;
}

Node* Node::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

Node* Node::addChild(std::unique_ptr<Node> child, int index) {
    // The caller must hand over a real node that is already detached; otherwise two parents would
    // claim it.
    assert(child && !child->parent_);
    Node* raw = child.get();
    raw->parent_ = this;
    raw->world_ = nullptr;
    // A negative index or one at or past the end appends; index 1 among three children puts the
    // new node between the first and the second.
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    // Looked up after linking, since world() climbs through parent_. In a tree without a world
    // nothing is announced here.
    if (World* w = world()) {
        w->nodeEntered(raw);
        if (Engine::exists())
            Engine::get().markDirty();
    }
    return raw;
}

Node* Node::createChild(std::string name) {
    return addChild(std::make_unique<Node>(std::move(name)));
}

// Hands ownership to the caller. A root is taken out by its world; a node with neither parent nor
// world returns null, because its owner already holds it.
std::unique_ptr<Node> Node::detach() {
    if (!parent_) {
        if (world_)
            return world_->takeRoot(this);
        return nullptr;
    }
    // Told while the node is still linked, so that the world can still be reached from it.
    if (World* w = world())
        w->nodeLeaving(this);
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    // Ownership moves out before the erase; erasing a slot that still held the node would delete
    // it in the middle of its own method.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    if (Engine::exists())
        Engine::get().markDirty();
    return self;
}

void Node::setParent(Node* newParent, bool keepWorld) {
    // Staying under the same parent, or staying a root, is just a move to the end of the siblings.
    // The second half of the test lets an unowned node with a null parent fall through to the
    // ownership check below.
    if (newParent == parent_ && (parent_ || world_)) {
        setAsLastSibling();
        return;
    }
    // A node placed under itself or its own descendant would form a cycle that no walk up the
    // parents could leave.
    assert(!newParent || (newParent != this && !newParent->isChildOf(this)));
    // Matrix, active state and world all depend on the old parents, so they are read before the
    // node is unlinked.
    glm::mat4 world = localToWorld();
    // With no new parent the node becomes a root of the world it is in now.
    World* targetWorld = newParent ? nullptr : world_ ? world_ : this->world();
    // Moving between two places of the same world must not run disable/enable for nodes that stay
    // active, so the lifecycle is only told about what actually changes.
    bool wasActive = activeInHierarchy();
    World* oldWorld = this->world();
    std::unique_ptr<Node> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else if (world_) {
        self = world_->takeRootQuiet(this);
    } else {
        // A detached node cannot be reparented through a raw pointer: nobody owns it here.
        assert(false && "setParent on a node that nobody owns");
        return;
    }
    parent_ = nullptr;
    world_ = nullptr;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else if (targetWorld) {
        targetWorld->addRootQuiet(std::move(self));
    }
    World* newWorld = this->world();
    bool nowActive = activeInHierarchy();
    // Within one world only a flip of the effective state is reported: an active node moved from
    // an active parent to an inactive one gives activeChanged(this, false), and a move between two
    // active parents gives nothing.
    if (oldWorld && oldWorld == newWorld) {
        if (wasActive != nowActive)
            newWorld->activeChanged(this, nowActive);
    } else {
        if (oldWorld)
            oldWorld->leftQuiet(this, wasActive);
        if (newWorld)
            newWorld->nodeEntered(this);
    }
    // Solves parent * local = world for the new local matrix. Without keepWorld the stored offsets
    // stay as they are and the node moves along with its new parent.
    if (keepWorld) {
        glm::mat4 parentInv = parent_ ? parent_->worldToLocal() : glm::mat4(1.f);
        glm::mat4 local = parentInv * world;
        // Decompose: translation is the last column; rotation about z and scale from the basis.
        Vec3 t(local[3]);
        Vec3 sx(local[0]), sy(local[1]), sz(local[2]);
        float lx = glm::length(sx), ly = glm::length(sy), lz = glm::length(sz);
        float det = glm::determinant(glm::mat3(local));
        // A negative determinant means the basis is mirrored, and lengths cannot show that, so the
        // sign is put on x. An unrotated scale of (-2, 1, 1) gives lx = -2, and dividing by it
        // below yields an angle of 0 instead of 180.
        if (det < 0)
            lx = -lx;
        // Needs the new parent_ in place, as the offset is measured from the anchor point in that
        // parent's rectangle.
        setLocalPosition(t);
        scale_ = Vec3(lx, ly, lz);
        // A zero x scale leaves no direction to read an angle from and would divide by zero, so
        // the old angle stays.
        if (lx != 0.f) {
            float angle = glm::degrees(std::atan2(sx.y / lx, sx.x / lx));
            euler_ = Vec3(euler_.x, euler_.y, angle);
        }
    }
    if (Engine::exists())
        Engine::get().markDirty();
}

int Node::siblingIndex() const {
    // Roots have their order in the world; a node without parent or world counts as index 0.
    if (!parent_)
        return world_ ? world_->rootIndex(this) : 0;
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void Node::setSiblingIndex(int index) {
    if (!parent_) {
        if (world_)
            world_->setRootIndex(this, index);
        return;
    }
    auto& siblings = parent_->children_;
    int current = siblingIndex();
    int last = static_cast<int>(siblings.size()) - 1;
    // The clamp also makes the insert below valid: after the erase, `last` equals the number of
    // siblings left, which is the end position.
    index = std::clamp(index, 0, last);
    if (index == current)
        return;
    std::unique_ptr<Node> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    // The index counts in the finished list: moving A in A, B, C to index 2 gives B, C, A.
    siblings.insert(siblings.begin() + index, std::move(self));
    if (Engine::exists())
        Engine::get().markDirty();
}

void Node::setAsLastSibling() {
    // Larger than any real child count; the clamp in setSiblingIndex turns it into the last
    // position.
    setSiblingIndex(1 << 30);
}
void Node::setAsFirstSibling() {
    setSiblingIndex(0);
}

bool Node::isChildOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor)
            return true;
    return false;
}

// Walks down one name at a time from this node. An empty path returns the node itself, and empty
// parts are skipped, so "a//b" and "/a/b" both mean "a/b" below this node. Where siblings share a
// name the first is taken, with no return to the others if the rest of the path fails.
Node* Node::find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const Node* next = nullptr;
        for (auto& c : current->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

// Depth first: a child and its whole subtree are searched before the next sibling, so a deep match
// can win over a later direct child. This node's own name is not tested.
Node* Node::findDeep(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name)
            return c.get();
        if (Node* n = c->findDeep(name))
            return n;
    }
    return nullptr;
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_)
            return false;
    return true;
}

void Node::setActive(bool active) {
    if (active_ == active)
        return;
    // Under an inactive parent the effective state stays inactive either way, so only the flag
    // changes and the world hears nothing.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = active;
    if (parentActive)
        if (World* w = world())
            w->activeChanged(this, active);
    if (Engine::exists())
        Engine::get().markDirty();
}

Component* Node::attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The component knows its node and is stored before the world is told, so code run from
    // componentAdded finds both links in place.
    raw->setNodeInternal(this);
    components_.push_back(std::move(component));
    if (World* w = world())
        w->componentAdded(raw);
    return raw;
}

Component* Node::componentByClass(std::string_view className) const {
    for (auto& c : components_)
        if (className == c->className())
            return c.get();
    return nullptr;
}

// --- layout rectangle ---

void Node::changed() {
    if (Engine::exists())
        Engine::get().markDirty();
}

Rect Node::parentRect() const {
    if (parent_)
        return parent_->rect();
    if (!Engine::exists())
        return {};
    // A root is laid out against the canvas, centred on the origin: a canvas of 800 by 600 gives x
    // = -400, y = -300.
    Vec2 canvas = Screen::canvasSize();
    return {-canvas.x * 0.5f, -canvas.y * 0.5f, canvas.x, canvas.y};
}

// The point in the parent's rectangle from which the anchored offset is measured: the pivot picks
// a place between the two anchors. For a parent with x = -100 and width 200, anchors 0 and 1 with
// pivot 0.5 give x = 0; both anchors at 1 give x = 100.
Vec2 Node::anchorReference() const {
    Rect pr = parentRect();
    Vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return pr.min() + a * Vec2(pr.width, pr.height);
}

Vec2 Node::size() const {
    // With the anchors together the parent's size does not matter; most nodes are like that, and
    // skipping the walk up keeps per-node matrix work flat.
    if (anchorMin_ == anchorMax_)
        return sizeDelta_;
    Rect pr = parentRect();
    // Separated anchors stretch the node with its parent: width 400, anchors 0.25 and 0.75 and a
    // sizeDelta of -20 give 200 - 20 = 180.
    return sizeDelta_ + (anchorMax_ - anchorMin_) * Vec2(pr.width, pr.height);
}

void Node::setSize(Vec2 size) {
    Rect pr = parentRect();
    // The inverse of size(): it stores what remains after the stretched part, so the size asked
    // for holds at the parent's present size and later follows it.
    sizeDelta_ = size - (anchorMax_ - anchorMin_) * Vec2(pr.width, pr.height);
    changed();
}

Rect Node::rect() const {
    Vec2 s = size();
    // The pivot is the local origin: a width of 100 with pivot 0.25 runs from x = -25 to 75.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void Node::worldCorners(Vec3 out[4]) const {
    Rect r = rect();
    glm::mat4 m = localToWorld();
    // Starts at the minimum x and y corner, then goes to maximum y, maximum x and back to minimum
    // y; users of the array depend on this order.
    Vec2 pts[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i)
        out[i] = Vec3(m * glm::vec4(pts[i], 0.f, 1.f));
}

// --- transform ---

Vec3 Node::localPosition() const {
    Vec2 p = anchorReference() + anchored_;
    return {p.x, p.y, z_};
}

void Node::setLocalPosition(Vec3 position) {
    // Stored relative to the anchor point, so localPosition() gives the same value back until the
    // anchors, the pivot or the parent's rectangle change.
    anchored_ = Vec2(position) - anchorReference();
    z_ = position.z;
    if (Engine::exists())
        Engine::get().markDirty();
}

glm::quat Node::localRotation() const {
    Vec3 r = glm::radians(euler_);
    // Z first, then X, then Y.
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

glm::mat4 Node::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition());
    // The quaternion is built only for a tilt about x or y; a flat turn takes the cheaper branch,
    // and no rotation skips both.
    if (euler_.x != 0.f || euler_.y != 0.f) {
        m *= glm::mat4_cast(localRotation());
    } else if (euler_.z != 0.f) {
        m = glm::rotate(m, glm::radians(euler_.z), Vec3(0, 0, 1));
    }
    // glm multiplies on the right, so a point is scaled first, then rotated, then moved.
    return glm::scale(m, scale_);
}

glm::mat4 Node::localToWorld() const {
    glm::mat4 m = localMatrix();
    for (const Node* n = parent_; n; n = n->parent_)
        m = n->localMatrix() * m;
    return m;
}

glm::mat4 Node::worldToLocal() const {
    // Computed anew on each call, and needs a matrix with an inverse, which a zero scale on one
    // axis rules out.
    return glm::inverse(localToWorld());
}

Vec3 Node::transformPoint(Vec3 local) const {
    return Vec3(localToWorld() * glm::vec4(local, 1.f));
}

Vec3 Node::inverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocal() * glm::vec4(world, 1.f));
}

Vec3 Node::position() const {
    return parent_ ? parent_->transformPoint(localPosition()) : localPosition();
}

void Node::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Vec3 Node::eulerAngles() const {
    Vec3 e = euler_;
    // Angles are summed per axis without wrapping: 270 under a parent at 180 reads 450.
    for (const Node* n = parent_; n; n = n->parent_)
        e += n->euler_;
    return e;
}

Vec3 Node::lossyScale() const {
    Vec3 s = scale_;
    for (const Node* n = parent_; n; n = n->parent_)
        s *= n->scale_;
    return s;
}

// --- cloning ---

namespace {

using NodeMap = std::unordered_map<const Node*, Node*>;
using ComponentMap = std::unordered_map<const Component*, Component*>;

std::unique_ptr<Node> copyNodes(const Node& src, NodeMap& nodes, ComponentMap& comps) {
    auto copy = std::make_unique<Node>(src.name());
    // The internal setters bypass the world, so no lifecycle runs on a half-built copy.
    copy->setActiveInternal(src.activeSelf());
    copy->copyTransformFrom(src);
    nodes[&src] = copy.get();
    for (auto& c : src.components()) {
        // The clone's references may still point into the original; both maps record each pair for
        // the remapping that follows.
        std::unique_ptr<Component> cc = c->clone();
        comps[c.get()] = cc.get();
        cc->setNodeInternal(copy.get());
        copy->pushComponentInternal(std::move(cc));
    }
    for (auto& child : src.children()) {
        auto cc = copyNodes(*child, nodes, comps);
        copy->pushChildInternal(std::move(cc));
    }
    return copy;
}

// Points node and component references that lie inside the original subtree at their copies;
// references to anything outside stay as they are.
class Remapper : public PartialFieldVisitor {
public:
    Remapper(const NodeMap& n, const ComponentMap& c) : nodes_(n), comps_(c) {}
    using PartialFieldVisitor::field;

    void field(std::string_view, std::vector<MethodBinding>& v) override {
        for (auto& b : v)
            runtime(b.target);
    }
    void field(std::string_view, Node*& v) override { runtime(v); }
    void field(std::string_view, std::vector<Node*>& v) override { runtime(v); }
    void componentRef(std::string_view, Component*& v, bool (*)(const Component*)) override {
        runtimeComponent(v);
    }
    void runtime(Node*& v) override {
        // Null and nodes outside the copied subtree are left alone, so a clone keeps sharing
        // outside targets with its original.
        if (auto it = nodes_.find(v); v && it != nodes_.end())
            v = it->second;
    }
    void runtime(std::vector<Node*>& v) override {
        for (auto& n : v)
            runtime(n);
    }
    void runtimeComponent(Component*& v) override {
        if (auto it = comps_.find(v); v && it != comps_.end())
            v = it->second;
    }

private:
    // Held by reference: the maps must outlive the remapper, as they do in cloneTree.
    const NodeMap& nodes_;
    const ComponentMap& comps_;
};

} // namespace

void Node::setActiveInternal(bool active) {
    active_ = active;
}

void Node::copyTransformFrom(const Node& src) {
    euler_ = src.euler_;
    scale_ = src.scale_;
    anchorMin_ = src.anchorMin_;
    anchorMax_ = src.anchorMax_;
    pivot_ = src.pivot_;
    sizeDelta_ = src.sizeDelta_;
    anchored_ = src.anchored_;
    z_ = src.z_;
}

void Node::pushComponentInternal(std::unique_ptr<Component> c) {
    components_.push_back(std::move(c));
}

void Node::pushChildInternal(std::unique_ptr<Node> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::unique_ptr<Node> Node::cloneTree(const Node& original) {
    NodeMap nodes;
    ComponentMap comps;
    auto copy = copyNodes(original, nodes, comps);
    Remapper remap(nodes, comps);
    // Runs after the whole tree is copied, because a reference may point to a node that is copied
    // later than its holder.
    for (auto& [src, dst] : comps)
        const_cast<Component*>(dst)->fields(remap);
    return copy;
}

Node* Node::instantiate(const Node& original, Node* parent) {
    auto copy = cloneTree(original);
    // The copy enters a world only here or below, with its references already redirected, so
    // start-up code does not see the original's nodes.
    if (parent)
        return parent->addChild(std::move(copy));
    return Engine::get().world().addRoot(std::move(copy));
}

// --- destroying ---

void Node::destroy() {
    if (destroyPending_)
        return;
    // Repeated calls queue the node once; it stays in the tree until the world handles the queue.
    destroyPending_ = true;
    if (World* w = world())
        w->queueDestroy(this);
}

void Node::destroyNow() {
    World* w = world();
    // Told before the unlinking, while the node's place in the tree is intact.
    if (w)
        w->destroying(this);
    // Keeps the node alive to the end of this method although it has left its owner's list.
    std::unique_ptr<Node> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
        parent_ = nullptr;
    } else if (world_) {
        self = world_->takeRootQuiet(this);
    }
    if (Engine::exists())
        Engine::get().markDirty();
    // `self` (and with it this node) goes here; a node nobody owned is left to its owner.
}

void Node::setWorldInternal(World* world) {
    // Counts only on a topmost node, since world() does not read it further down.
    world_ = world;
}

} // namespace engine
