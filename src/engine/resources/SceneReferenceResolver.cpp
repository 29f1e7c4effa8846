// SceneReferenceResolver: node paths, templates, component references and method bindings.
#include "engine/resources/SceneReferenceResolver.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/ResourceStore.hpp"
#include "engine/resources/SceneFieldReader.hpp"

#include <nlohmann/json.hpp>

namespace engine {

using nlohmann::json;

namespace {

// "[i]: ", the start of a message about one entry of a list. Built by appending: GCC 12 reports a
// false overlap (-Wrestrict) for a literal put in front of a temporary string.
std::string indexed(size_t i) {
    std::string at = "[";
    at += std::to_string(i);
    at += "]: ";
    return at;
}

// Whether a binding can be called: the named component (or any component) of the target has the
// method in its table.
std::string checkMethod(const Node& target, const std::string& component, const std::string& method) {
    // A named class is decisive: only the component found under it is asked. Without one, the loop
    // below accepts the first component that has the method. An empty result means the binding can
    // be called.
    if (!component.empty()) {
        Component* c = target.componentByClass(component);
        if (!c)
            return "'" + target.name() + "' has no " + component + " component";
        if (!c->methods().find(method))
            return component + " on '" + target.name() + "' has no method '" + method + "'";
        return {};
    }
    for (auto& c : target.components())
        if (c->methods().find(method))
            return {};
    return "no component on '" + target.name() + "' has a method '" + method + "'";
}

} // namespace

// One resolver serves one component. fields() hands each field to the overloads below, which look
// up their own entry, and the first failure ends up in error(). Fields assigned before that
// failure keep their new values; nothing is rolled back.
std::string SceneReferenceResolver::resolve(Component& component, const json& entry,
                                            bool classNamedByClassKey, FindPath findPath) {
    SceneReferenceResolver resolver(entry, classNamedByClassKey, std::move(findPath));
    component.fields(resolver);
    return resolver.error();
}

// The gate in front of every overload: a null pointer means the field stays untouched. Once an
// error is recorded it refuses all later fields, so the walk runs on without effect. A JSON null
// is not the same thing: it comes back as a valid pointer and clears the reference.
const json* SceneReferenceResolver::take(std::string_view name) {
    if (!error_.empty() || SceneFieldReader::isReservedKey(name, classKey_) || !entry_.contains(name))
        return nullptr;
    // The const lookup requires the key to exist, which the contains() test has just established.
    // The pointer leads into the caller's JSON, so that must outlive the resolver.
    return &entry_[std::string(name)];
}

void SceneReferenceResolver::fail(std::string_view name, const std::string& what) {
    if (error_.empty())
        error_ = "field '" + std::string(name) + "': " + what;
}

// Writes `out` only on success and `why` only on failure. The shape check comes first because the
// conversions below rely on it.
bool SceneReferenceResolver::node(const json& j, Node*& out, std::string& why) {
    if (auto e = SceneFieldReader::checkNodeRef(j); !e.empty()) {
        why = e;
        return false;
    }
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (j.is_object()) {
        std::string path = j["template"].get<std::string>();
        const Node* tpl = ResourceStore::instance().templateTree(path, false, &why);
        if (!tpl) {
            // `why` already holds the reason from templateTree(); it is read before being
            // overwritten, so the path goes in front of it.
            why = "template '" + path + "': " + why;
            return false;
        }
        // Templates are handed out as the originals that Node::instantiate copies.
        out = const_cast<Node*>(tpl);
        return true;
    }
    std::string path = j.get<std::string>();
    Node* found = findPath_(path);
    if (!found) {
        why = "no node at '" + path + "'";
        return false;
    }
    out = found;
    return true;
}

// Resolves into a local first, so a failed lookup leaves the old pointer in place while a JSON
// null sets it to null.
void SceneReferenceResolver::field(std::string_view name, Node*& value) {
    auto* j = take(name);
    if (!j)
        return;
    std::string why;
    Node* n = nullptr;
    if (!node(*j, n, why))
        return fail(name, why);
    value = n;
}

// The list is replaced as a whole or not at all. Null entries are kept, so positions match the
// file: ["a", null] gives two elements, the second a null pointer. An empty array empties the
// list.
void SceneReferenceResolver::field(std::string_view name, std::vector<Node*>& value) {
    auto* j = take(name);
    if (!j)
        return;
    if (!j->is_array())
        return fail(name, "expected [node, ...]");
    std::vector<Node*> out;
    for (size_t i = 0; i < j->size(); ++i) {
        std::string why;
        Node* n = nullptr;
        if (!node((*j)[i], n, why))
            return fail(name, indexed(i) + why);
        out.push_back(n);
    }
    value = std::move(out);
}

// The file names a node, not a component: the first component on it that `matches` accepts is
// taken, in components() order. The pointer stored does not own the component.
void SceneReferenceResolver::componentRef(std::string_view name, Component*& value,
                                          bool (*matches)(const Component*)) {
    auto* j = take(name);
    if (!j)
        return;
    std::string why;
    Node* n = nullptr;
    if (!node(*j, n, why))
        return fail(name, why);
    if (!n) {
        value = nullptr;
        return;
    }
    for (auto& c : n->components())
        if (matches(c.get())) {
            value = c.get();
            return;
        }
    // A path is quoted as written in the file; a template reference is an object, so the name of
    // the tree's root node stands in.
    fail(name, "'" + (j->is_string() ? j->get<std::string>() : n->name()) +
                   "' has no component of the type this field takes");
}

void SceneReferenceResolver::field(std::string_view name, std::vector<MethodBinding>& value) {
    auto* j = take(name);
    if (!j)
        return;
    if (auto e = SceneFieldReader::checkBindings(*j); !e.empty())
        return fail(name, e);
    std::vector<MethodBinding> out;
    for (size_t i = 0; i < j->size(); ++i) {
        const json& b = (*j)[i];
        MethodBinding binding;
        std::string path = b["target"].get<std::string>();
        binding.method = b["method"].get<std::string>();
        if (b.contains("component"))
            binding.component = b["component"].get<std::string>();
        if (b.contains("argument"))
            binding.argument = b["argument"].get<std::string>();
        // Targets go straight to findPath_ and not through node(), so a binding cannot point at a
        // template or at null.
        binding.target = findPath_(path);
        std::string at = indexed(i);
        // Must come before checkMethod(), which takes the target by reference.
        if (!binding.target)
            return fail(name, at + "no node at '" + path + "'");
        if (auto e = checkMethod(*binding.target, binding.component, binding.method); !e.empty())
            return fail(name, at + e);
        out.push_back(std::move(binding));
    }
    value = std::move(out);
}

} // namespace engine
