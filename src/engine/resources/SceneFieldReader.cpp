// SceneFieldReader: value fields from JSON, reference shapes checked for the second walk.
#include "engine/resources/SceneFieldReader.hpp"

#include "engine/core/Component.hpp"
#include "engine/resources/JsonValues.hpp"
#include "engine/resources/ResourceStore.hpp"
#include "engine/resources/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

using nlohmann::json;
namespace jv = json_values;

namespace {

// {"sheet": "path", "index": n}: one sprite of a sheet.
SpritePtr sheetSprite(const json& j, std::string& why) {
    // Keys are checked before values so that a misspelt one is named: {"sheet": "a", "idx": 1}
    // reports "idx" instead of the general message below.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "sheet" && it.key() != "index") {
            why = "unknown key \"" + it.key() + "\" in a sheet sprite (expected \"sheet\" and \"index\")";
            return nullptr;
        }
    std::string path;
    int index = 0;
    // Each contains() must come before its operator[], since reading a missing key of a const json
    // is undefined behaviour. The jv readers return an empty text on success.
    if (!j.contains("sheet") || !jv::readString(j["sheet"], path).empty() || !j.contains("index") ||
        !jv::readInt(j["index"], index).empty()) {
        why = "expected {\"sheet\": \"path\", \"index\": n}";
        return nullptr;
    }
    auto sprites = ResourceStore::instance().sheet(path, false, &why);
    if (!sprites)
        return nullptr;
    // Indices start at 0: in a sheet of 4 sprites 3 is accepted, while 4 and -1 are refused with
    // the count in the message.
    if (index < 0 || static_cast<size_t>(index) >= sprites->size()) {
        why = "sheet '" + path + "' has " + std::to_string(sprites->size()) + " sprites, no index " +
              std::to_string(index);
        return nullptr;
    }
    return (*sprites)[static_cast<size_t>(index)];
}

// A sprite value; `ok` false with `why` when it cannot be had. Null gives no sprite.
SpritePtr spriteValue(const json& j, bool& ok, std::string& why) {
    // Set first for the null case, where an empty handle is a valid answer. That is why callers
    // must test `ok` and not the handle.
    ok = true;
    if (j.is_null())
        return nullptr;
    SpritePtr s;
    if (j.is_string())
        s = ResourceStore::instance().sprite(j.get<std::string>(), false, &why);
    else if (j.is_object())
        s = sheetSprite(j, why);
    else
        why = "expected a sprite path, {\"sheet\": ..., \"index\": n} or null, got " + jv::describe(j);
    ok = s != nullptr;
    return s;
}

} // namespace

// The key that names the class depends on the entry. In {"class": "Label", "type": "x"} "class" is
// reserved and "type" is an ordinary field; in an entry without "class", "type" is the reserved
// one.
bool SceneFieldReader::isReservedKey(std::string_view key, bool classNamedByClassKey) {
    return key == "enabled" || (classNamedByClassKey ? key == "class" : key == "type");
}

// The name is recorded before any test, so visited_ lists the fields the component declares even
// when they are absent from the object or an error is already kept. read() depends on this to tell
// unknown keys from known ones.
const json* SceneFieldReader::take(std::string_view name) {
    visited_.emplace_back(name);
    if (!error_.empty() || isReservedKey(name, classKey_) || !entry_.contains(name))
        return nullptr;
    // Points into the caller's JSON, which is held by reference, so the document must outlive the
    // reader.
    return &entry_[std::string(name)];
}

// Later problems are dropped, so the message names the field that failed first in the order of the
// component's fields().
void SceneFieldReader::fail(std::string_view name, const std::string& what) {
    if (error_.empty())
        error_ = "field '" + std::string(name) + "': " + what;
}

// This and the following overloads down to Color share one pattern: take() gives null when there
// is nothing to read and the value stays as it is; otherwise the jv reader fills it and returns
// the reason for a failure.
void SceneFieldReader::field(std::string_view name, bool& value) {
    if (auto* j = take(name))
        if (auto e = jv::readBool(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, int& value) {
    if (auto* j = take(name))
        if (auto e = jv::readInt(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, float& value) {
    if (auto* j = take(name))
        if (auto e = jv::readFloat(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, std::string& value) {
    if (auto* j = take(name))
        if (auto e = jv::readString(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, Vec2& value) {
    if (auto* j = take(name))
        if (auto e = jv::readVec2(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, Vec3& value) {
    if (auto* j = take(name))
        if (auto e = jv::readVec3(*j, value); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, Color& value) {
    if (auto* j = take(name))
        if (auto e = jv::readColor(*j, value); !e.empty())
            fail(name, e);
}

// The handle is assigned after the load has succeeded, so a failure leaves the old sprite in
// place. A JSON null passes as success and clears it.
void SceneFieldReader::field(std::string_view name, SpritePtr& value) {
    auto* j = take(name);
    if (!j)
        return;
    bool ok;
    std::string why;
    SpritePtr s = spriteValue(*j, ok, why);
    if (!ok)
        return fail(name, why);
    value = std::move(s);
}

// Takes either a whole sheet as an object or an array whose items may mix paths, single sheet
// sprites and nulls.
void SceneFieldReader::field(std::string_view name, std::vector<SpritePtr>& value) {
    auto* j = take(name);
    if (!j)
        return;
    std::string why;
    if (j->is_object()) {
        // Exactly one key is allowed, so {"sheet": "a", "index": 2} is refused here: it stands for
        // one sprite and belongs inside an array.
        if (j->size() != 1 || !j->contains("sheet") || !(*j)["sheet"].is_string())
            return fail(name, "expected [sprite, ...] or {\"sheet\": \"path\"}");
        auto sprites = ResourceStore::instance().sheet((*j)["sheet"].get<std::string>(), false, &why);
        if (!sprites)
            return fail(name, why);
        value = std::move(*sprites);
        return;
    }
    if (!j->is_array())
        return fail(name, "expected [sprite, ...] or {\"sheet\": \"path\"}, got " + jv::describe(*j));
    // Collected aside and moved in at the end, so a bad item leaves the component's list as it
    // was.
    std::vector<SpritePtr> out;
    for (size_t i = 0; i < j->size(); ++i) {
        bool ok;
        SpritePtr s = spriteValue((*j)[i], ok, why);
        // The position counts from 0: a failure in the third item reads "[2]: ..." after the field
        // name.
        if (!ok)
            return fail(name, "[" + std::to_string(i) + "]: " + why);
        out.push_back(std::move(s));
    }
    value = std::move(out);
}

// Fonts and clips: a resource path or null, loaded through the store.
template <class Handle, class Load>
void SceneFieldReader::pathHandle(std::string_view name, Handle& value, const char* expected, Load load) {
    auto* j = take(name);
    if (!j)
        return;
    // An explicit null clears the handle, unlike an absent field, which keeps the component's
    // default.
    if (j->is_null()) {
        value = nullptr;
        return;
    }
    if (!j->is_string())
        return fail(name, std::string("expected a ") + expected + " path or null, got " + jv::describe(*j));
    std::string why;
    // `load` signals failure with an empty handle and puts the reason in `why`; the overloads
    // below supply the store call that fits their handle type.
    Handle h = load(j->get<std::string>(), &why);
    if (!h)
        return fail(name, why);
    value = std::move(h);
}

void SceneFieldReader::field(std::string_view name, FontPtr& value) {
    pathHandle(name, value, "font", [](const std::string& path, std::string* why) {
        return ResourceStore::instance().font(path, false, why);
    });
}

void SceneFieldReader::field(std::string_view name, AudioClipPtr& value) {
    pathHandle(name, value, "sound clip", [](const std::string& path, std::string* why) {
        return ResourceStore::instance().clip(path, false, why);
    });
}

// A path gives the store's material for that name, while an inline object builds a new Material on
// each read. Two components with the same inline object therefore get separate materials, and
// changing one leaves the other alone.
void SceneFieldReader::field(std::string_view name, MaterialPtr& value) {
    auto* j = take(name);
    if (!j)
        return;
    std::string why;
    if (j->is_null()) {
        value = nullptr;
    } else if (j->is_string()) {
        MaterialPtr m = ResourceStore::instance().material(j->get<std::string>(), false, &why);
        if (!m)
            return fail(name, why);
        value = std::move(m);
    } else if (j->is_object()) {
        MaterialPtr m = SceneLoader::materialFromJson(*j, why);
        if (!m)
            return fail(name, why);
        value = std::move(m);
    } else {
        fail(name, "expected a material path, {\"shader\": ..., \"floats\": {...}} or null, got " +
                       jv::describe(*j));
    }
}

// Items must be strings; a null item is an error here, unlike in a sprite list.
void SceneFieldReader::field(std::string_view name, std::vector<std::string>& value) {
    auto* j = take(name);
    if (!j)
        return;
    if (!j->is_array())
        return fail(name, "expected [\"text\", ...], got " + jv::describe(*j));
    std::vector<std::string> out;
    for (size_t i = 0; i < j->size(); ++i) {
        if (!(*j)[i].is_string())
            return fail(name, "[" + std::to_string(i) + "]: expected a string, got " + jv::describe((*j)[i]));
        out.push_back((*j)[i].get<std::string>());
    }
    value = std::move(out);
}

// Looks at the shape alone. Whether the node exists cannot be told yet, as it may stand further
// down in the file. Null, a non-empty path and an object whose single key is "template" pass.
std::string SceneFieldReader::checkNodeRef(const json& j) {
    if (j.is_null())
        return {};
    if (j.is_string()) {
        if (j.get<std::string>().empty())
            return "expected a node path, got an empty string";
        return {};
    }
    if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string())
        return {};
    return "expected a node path, {\"template\": \"path\"} or null, got " + jv::describe(j);
}

std::string SceneFieldReader::checkBindings(const json& j) {
    if (!j.is_array())
        return "expected [{\"target\": ..., \"method\": ...}, ...], got " + jv::describe(j);
    for (size_t i = 0; i < j.size(); ++i) {
        const json& b = j[i];
        std::string at = "[" + std::to_string(i) + "]: ";
        if (!b.is_object())
            return at + "expected {\"target\": \"path\", \"method\": \"name\"}, got " + jv::describe(b);
        // This loop proves that every value of the binding is a string, so the get<std::string>()
        // calls below cannot throw a type error.
        for (auto it = b.begin(); it != b.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "method" && k != "component" && k != "argument")
                return at + "unknown key \"" + k + "\" (a binding has target, method, component, argument)";
            if (!it.value().is_string())
                return at + "\"" + k + "\": expected a string, got " + jv::describe(it.value());
        }
        if (!b.contains("target") || !b.contains("method"))
            return at + "a binding needs \"target\" and \"method\"";
        // "component" and "argument" are optional and may be empty; these two may not.
        if (b["method"].get<std::string>().empty() || b["target"].get<std::string>().empty())
            return at + "\"target\" and \"method\" must not be empty";
    }
    return {};
}

// The list is left untouched, because its targets may not be built yet. take() still has to be
// called so that the key counts as known.
void SceneFieldReader::field(std::string_view name, std::vector<MethodBinding>& value) {
    (void)value;
    if (auto* j = take(name))
        if (auto e = checkBindings(*j); !e.empty())
            fail(name, e);
}

void SceneFieldReader::field(std::string_view name, Node*& value) {
    (void)value;
    if (auto* j = take(name))
        if (auto e = checkNodeRef(*j); !e.empty())
            fail(name, e);
}

// The field itself must be an array, so null is refused for the whole list but allowed as an item.
void SceneFieldReader::field(std::string_view name, std::vector<Node*>& value) {
    (void)value;
    auto* j = take(name);
    if (!j)
        return;
    if (!j->is_array())
        return fail(name, "expected [node, ...], got " + jv::describe(*j));
    for (size_t i = 0; i < j->size(); ++i)
        if (auto e = checkNodeRef((*j)[i]); !e.empty())
            return fail(name, "[" + std::to_string(i) + "]: " + e);
}

// `matches` plays no part in this walk: a node path looks the same whatever component is wanted on
// that node.
void SceneFieldReader::componentRef(std::string_view name, Component*& value,
                                    bool (*matches)(const Component*)) {
    (void)value;
    (void)matches;
    if (auto* j = take(name))
        if (auto e = checkNodeRef(*j); !e.empty())
            fail(name, e);
}

// The component drives the walk by calling field() for what it has. Unknown keys can be looked for
// only afterwards, when the visited names are complete.
std::string SceneFieldReader::read(Component& component, const json& entry, bool classNamedByClassKey) {
    SceneFieldReader reader(entry, classNamedByClassKey);
    component.fields(reader);
    // Fields read before the failing one stay set, so after an error the component is partly
    // filled; SceneLoader then drops the whole tree.
    if (!reader.error().empty())
        return reader.error();
    const auto& visited = reader.visited();
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        if (isReservedKey(key, classNamedByClassKey))
            continue;
        if (std::find(visited.begin(), visited.end(), key) != visited.end())
            continue;
        // The known names are listed to make a typo easy to find: "field 'colour': Label has no
        // such field (its fields: text, color)".
        std::string known;
        for (const auto& v : visited)
            known += (known.empty() ? "" : ", ") + v;
        return "field '" + key + "': " + component.className() +
               " has no such field (its fields: " + (known.empty() ? "none" : known) + ")";
    }
    return {};
}

namespace {

// Reads text fields back after the values were set, and compares them with the file.
class TextReadback : public PartialFieldVisitor {
public:
    TextReadback(const json& entry, bool classKey) : entry_(entry), classKey_(classKey) {}
    std::string error;
    using PartialFieldVisitor::field;

    // Here `value` is the input: the text the component reports after it was set. Other field
    // types are left to the PartialFieldVisitor overloads.
    void field(std::string_view name, std::string& value) override {
        if (!error.empty() || SceneFieldReader::isReservedKey(name, classKey_) || !entry_.contains(name))
            return;
        const json& j = entry_[std::string(name)];
        // Values that are not strings are passed over, since read() has already refused them for a
        // text field.
        if (j.is_string() && j.get<std::string>() != value)
            error = "field '" + std::string(name) + "': \"" + j.get<std::string>() +
                    "\" is not one of the values it takes (it kept \"" + value + "\")";
    }

private:
    const json& entry_;
    bool classKey_;
};

} // namespace

// Must run after read(); before it, the component would still report its defaults. For example, if
// the file says "centre" and the class kept "left", the two texts differ and the error shows both.
std::string SceneFieldReader::checkTexts(Component& component, const json& entry, bool classNamedByClassKey) {
    TextReadback readback(entry, classNamedByClassKey);
    component.fields(readback);
    return readback.error;
}

} // namespace engine
