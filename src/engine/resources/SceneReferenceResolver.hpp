// SceneReferenceResolver: points a component's node, template, component and method references at
// what the file names, once the whole file has been built.
#pragma once

#include "engine/core/Fields.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Node;

// The second walk over a component's fields(). Only fields given in the component's object are
// touched, and only references; the values were set by SceneFieldReader. Paths are looked up by
// `findPath` (a path whose first name is a top node of the file). A reference to a template
// ({"template": "prefabs/X"}) is the template's tree in the resource cache. A method binding must
// name a method that its target (or the named component on it) has.
class SceneReferenceResolver : public PartialFieldVisitor {
public:
    using FindPath = std::function<Node*(std::string_view path)>;

    SceneReferenceResolver(const nlohmann::json& entry, bool classNamedByClassKey, FindPath findPath)
        : entry_(entry), classKey_(classNamedByClassKey), findPath_(std::move(findPath)) {}

    // Resolves the references of `component`; empty on success, else "field 'x': what failed".
    static std::string resolve(Component& component, const nlohmann::json& entry, bool classNamedByClassKey,
                               FindPath findPath);

    const std::string& error() const { return error_; }

    using PartialFieldVisitor::field;

    void field(std::string_view name, std::vector<MethodBinding>& value) override;
    void field(std::string_view name, Node*& value) override;
    void field(std::string_view name, std::vector<Node*>& value) override;
    void componentRef(std::string_view name, Component*& value, bool (*matches)(const Component*)) override;

private:
    const nlohmann::json* take(std::string_view name);
    void fail(std::string_view name, const std::string& what);
    // A node reference: a path in the file, a template, or null. False with `why` when it names
    // nothing.
    bool node(const nlohmann::json& j, Node*& out, std::string& why);

    const nlohmann::json& entry_;
    bool classKey_;
    FindPath findPath_;
    std::string error_;
};

} // namespace engine
