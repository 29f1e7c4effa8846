// Component: behaviour attached to a node, with its lifecycle, its method table and its routines.
#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Types.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class Routine;

// A class's methods callable by name: delayed calls, button bindings in scene files and inbound
// host messages all go through it. A table chains to its base class's table.
class MethodTable {
public:
    using Invoker = std::function<void(Component&, const std::string& argument)>;
    struct Entry {
        std::string name;
        Invoker invoke;
    };

    MethodTable(const MethodTable* base, std::vector<Entry> entries)
        : base_(base), entries_(std::move(entries)) {}

    const Entry* find(std::string_view name) const;

    template <class T> static Entry method(std::string name, void (T::*m)()) {
        return {std::move(name), [m](Component& c, const std::string&) { (static_cast<T&>(c).*m)(); }};
    }
    template <class T> static Entry method(std::string name, void (T::*m)(const std::string&)) {
        return {std::move(name), [m](Component& c, const std::string& a) { (static_cast<T&>(c).*m)(a); }};
    }

private:
    const MethodTable* base_;
    std::vector<Entry> entries_;
};

class Component {
public:
    Component() = default;
    virtual ~Component();

    // The class name used in scene files and in the component registry.
    virtual const char* className() const = 0;
    // A copy of this component for cloning (fields copied; references remapped afterwards).
    virtual std::unique_ptr<Component> clone() const = 0;
    // The fields of this component, for scene loading and for remapping after a clone.
    virtual void fields(FieldVisitor& v) { (void)v; }
    virtual const MethodTable& methods() const;

    // Lifecycle, called by the world: awake once when the node first becomes active in the world,
    // onEnable/onDisable as it (or the component) turns on and off, start once before the first
    // update, update every frame while active and enabled, onDestroy when the component goes.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Calls a method of this component's table by name; false (and a log line) if there is none.
    bool call(std::string_view method, const std::string& argument = {});
    // Calls a method by name after `seconds` of game time; cancelled with the component.
    void invoke(std::string_view method, float seconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view method);
    bool isInvoking(std::string_view method) const;

    // Runs a routine owned by this component: it runs to its first wait at once and dies with
    // the component, or when the component's node is deactivated.
    void startCoroutine(Routine routine);
    void stopAllCoroutines();

    const LifeToken& lifeToken() const { return life_; }

    // Lifecycle bookkeeping used by World.
    struct State {
        bool awakened = false;
        bool started = false;
        bool enabledCalled = false; // onEnable ran and onDisable has not
        bool destroyed = false;
    };
    State& state() { return state_; }
    void setNodeInternal(Node* node) { node_ = node; }

protected:
    // Copies keep the fields but not the identity: a fresh life token, no node, fresh state.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    Node* node_ = nullptr;
    bool enabled_ = true;
    State state_;
    LifeToken life_ = makeLifeToken();
};

// Base for concrete components: supplies className() and clone() from the copy constructor.
//   class GameCtrl : public ComponentOf<GameCtrl> { static constexpr const char* kClassName = "GameCtrl"; };
template <class T, class Base = Component> class ComponentOf : public Base {
public:
    using Base::Base;
    const char* className() const override { return T::kClassName; }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

} // namespace engine
