// FieldVisitor: the one list of a component's fields, walked by the scene loader and by cloning.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Types.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Node;
class Component;

// A button binding or any other call of a component method by name, as written in a scene file.
struct MethodBinding {
    Node* target = nullptr;
    std::string component; // class name; empty: the first component that has the method
    std::string method;
    std::string argument; // passed to methods that take one text
};

// Each component lists its fields once, in `fields(FieldVisitor&)`:
//   v.field("playBoard", playBoard);      // read from scene files, remapped when cloned
//   v.runtime("_tiles", _tiles);          // not in scene files, but remapped when cloned
// The scene loader fills the scene fields from JSON; cloning copies the component and then walks
// the list again to point node and component references into the copy.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Vec2& value) = 0;
    virtual void field(std::string_view name, Vec3& value) = 0;
    virtual void field(std::string_view name, Color& value) = 0;
    virtual void field(std::string_view name, SpritePtr& value) = 0;
    virtual void field(std::string_view name, std::vector<SpritePtr>& value) = 0;
    virtual void field(std::string_view name, FontPtr& value) = 0;
    virtual void field(std::string_view name, AudioClipPtr& value) = 0;
    virtual void field(std::string_view name, MaterialPtr& value) = 0;
    virtual void field(std::string_view name, std::vector<std::string>& value) = 0;
    virtual void field(std::string_view name, std::vector<MethodBinding>& value) = 0;
    // Node references: a path inside the same file, or a template (prefab) by resource path.
    virtual void field(std::string_view name, Node*& value) = 0;
    virtual void field(std::string_view name, std::vector<Node*>& value) = 0;
    // Component references are node references plus a type: the first component of that type.
    virtual void componentRef(std::string_view name, Component*& value,
                              bool (*matches)(const Component*)) = 0;

    // Node stays out first: it may be only forward-declared where a component lists its fields.
    template <class T>
    requires(!std::is_same_v<T, Node> && std::is_base_of_v<Component, T> &&
             !std::is_same_v<T, Component>) void field(std::string_view name, T*& value) {
        Component* c = value;
        componentRef(name, c, [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
        value = static_cast<T*>(c);
    }

    // Runtime references: skipped by the scene loader, remapped by cloning.
    virtual void runtime(Node*& value) { (void)value; }
    virtual void runtime(std::vector<Node*>& value) { (void)value; }
    virtual void runtimeComponent(Component*& value) { (void)value; }
    template <class T>
    requires(!std::is_same_v<T, Node> && std::is_base_of_v<Component, T>) void runtime(T*& value) {
        Component* c = value;
        runtimeComponent(c);
        value = static_cast<T*>(c);
    }
    template <class T>
    requires(!std::is_same_v<T, Node> &&
             std::is_base_of_v<Component, T>) void runtime(std::vector<T*>& values) {
        for (auto& v : values)
            runtime(v);
    }
};

// A visitor that cares about a few kinds of field only: every kind is passed over unless the
// subclass overrides it (clone remapping, reference resolving and other second walks).
class PartialFieldVisitor : public FieldVisitor {
public:
    using FieldVisitor::field;
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, SpritePtr&) override {}
    void field(std::string_view, std::vector<SpritePtr>&) override {}
    void field(std::string_view, FontPtr&) override {}
    void field(std::string_view, AudioClipPtr&) override {}
    void field(std::string_view, MaterialPtr&) override {}
    void field(std::string_view, std::vector<std::string>&) override {}
    void field(std::string_view, std::vector<MethodBinding>&) override {}
    void field(std::string_view, Node*&) override {}
    void field(std::string_view, std::vector<Node*>&) override {}
    void componentRef(std::string_view, Component*&, bool (*)(const Component*)) override {}
};

} // namespace engine
