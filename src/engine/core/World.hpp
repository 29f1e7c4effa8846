// World: the root nodes of the loaded scene and of the objects that survive scene loads, and the
// component lifecycle that runs on them.
#pragma once

#include "engine/core/Types.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class Component;

class World {
public:
    World() = default;
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Root nodes in drawing order (persistent roots first, then the scene's).
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    Node* addRoot(std::unique_ptr<Node> node, int index = -1);
    Node* createRoot(std::string_view name);
    Node* findRoot(std::string_view name) const;
    // A path whose first name is a root: "Canvas/GameView/Map".
    Node* find(std::string_view path) const;
    std::unique_ptr<Node> takeRoot(Node* node);
    // Without lifecycle calls: for moves inside the world, which report only what changes.
    std::unique_ptr<Node> takeRootQuiet(Node* node);
    void addRootQuiet(std::unique_ptr<Node> node);
    void leftQuiet(Node* node, bool wasActive);
    int rootIndex(const Node* node) const;
    void setRootIndex(Node* node, int index);

    // Whether an active root is the host's layer (Node::hostLayer): a capture draws without it.
    bool hostLayerShown() const;

    // Roots marked persistent stay when a scene is unloaded.
    void dontDestroyOnLoad(Node* node);
    bool isPersistent(const Node* node) const;
    // Destroys every root that is not persistent (a scene load does this first).
    void unloadScene();
    void clear();

    // --- frame phases ---
    void startPending();
    void updateAll();
    void flushDestroys();

    // --- lifecycle bookkeeping called by Node and Component ---
    void nodeEntered(Node* node); // joined the world (maybe active)
    void nodeLeaving(Node* node); // about to leave the world
    void activeChanged(Node* node, bool nowActive);
    void componentEnabledChanged(Component* component);
    void componentAdded(Component* component);
    void queueDestroy(Node* node);
    // Runs onDisable/onDestroy for a subtree that is being destroyed.
    void destroying(Node* node);

private:
    void enableSubtree(Node* node);
    void disableSubtree(Node* node);
    void enableComponent(Component* c);
    void disableComponent(Component* c);

    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Weak<Node>> persistent_;
    std::vector<Weak<Component>> pendingStart_;
    std::vector<Weak<Node>> pendingDestroy_;
    std::vector<Weak<Component>> updateList_; // reused every frame
};

} // namespace engine
