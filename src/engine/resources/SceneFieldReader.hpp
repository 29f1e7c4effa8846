// SceneFieldReader: fills a component's value fields from its object in a scene or template file.
#pragma once

#include "engine/core/Fields.hpp"

#include <nlohmann/json_fwd.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

// The first of two walks over a component's fields(). Values (numbers, texts, vectors, colours,
// sprites, fonts, clips, materials) are read and set now. References (nodes, templates,
// components, method bindings) are only checked for their shape here: they are resolved by
// SceneReferenceResolver once the whole file is built. A field absent from the object keeps its
// default. The first problem is kept as the error; later fields are left alone.
class SceneFieldReader : public FieldVisitor {
public:
    // Keys of a component object that are not fields.
    static bool isReservedKey(std::string_view key, bool classNamedByClassKey);

    SceneFieldReader(const nlohmann::json& entry, bool classNamedByClassKey)
        : entry_(entry), classKey_(classNamedByClassKey) {}

    // Reads the fields of `component` and checks that every key of the object was a field. Empty
    // on success, else "field 'x': what was wrong".
    static std::string read(Component& component, const nlohmann::json& entry, bool classNamedByClassKey);

    // Text fields that a class turns into a choice (an alignment, an image type) and back: a text
    // the class did not take reads back differently, and that is an error rather than a silent
    // default.
    static std::string checkTexts(Component& component, const nlohmann::json& entry,
                                  bool classNamedByClassKey);

    // Shapes of references, shared with the resolver.
    static std::string checkNodeRef(const nlohmann::json& j);
    static std::string checkBindings(const nlohmann::json& j);

    const std::string& error() const { return error_; }
    const std::vector<std::string>& visited() const { return visited_; }

    void field(std::string_view name, bool& value) override;
    void field(std::string_view name, int& value) override;
    void field(std::string_view name, float& value) override;
    void field(std::string_view name, std::string& value) override;
    void field(std::string_view name, Vec2& value) override;
    void field(std::string_view name, Vec3& value) override;
    void field(std::string_view name, Color& value) override;
    void field(std::string_view name, SpritePtr& value) override;
    void field(std::string_view name, std::vector<SpritePtr>& value) override;
    void field(std::string_view name, FontPtr& value) override;
    void field(std::string_view name, AudioClipPtr& value) override;
    void field(std::string_view name, MaterialPtr& value) override;
    void field(std::string_view name, std::vector<std::string>& value) override;
    void field(std::string_view name, std::vector<MethodBinding>& value) override;
    void field(std::string_view name, Node*& value) override;
    void field(std::string_view name, std::vector<Node*>& value) override;
    void componentRef(std::string_view name, Component*& value, bool (*matches)(const Component*)) override;

private:
    // The field's value in the object, or null when it is absent (or an error is already kept).
    const nlohmann::json* take(std::string_view name);
    void fail(std::string_view name, const std::string& what);
    template <class Handle, class Load>
    void pathHandle(std::string_view name, Handle& value, const char* expected, Load load);

    const nlohmann::json& entry_;
    bool classKey_;
    std::string error_;
    std::vector<std::string> visited_;
};

} // namespace engine
