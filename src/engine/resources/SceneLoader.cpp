// SceneLoader: nodes, transforms, components and template instances from JSON, then references.
#include "engine/resources/SceneLoader.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/ComponentRegistry.hpp"
#include "engine/resources/JsonValues.hpp"
#include "engine/resources/ResourceStore.hpp"
#include "engine/resources/SceneFieldReader.hpp"
#include "engine/resources/SceneReferenceResolver.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>

namespace engine {

using nlohmann::json;
namespace jv = json_values;

// These are defined here, where Node.hpp is included: moving or destroying the roots, a vector of
// unique_ptr<Node>, needs the complete Node type.
LoadResult::LoadResult() = default;
LoadResult::LoadResult(LoadResult&&) noexcept = default;
LoadResult& LoadResult::operator=(LoadResult&&) noexcept = default;
LoadResult::~LoadResult() = default;

namespace {

// The comparison is exact, so a key that differs in case ("Name") counts as unknown.
bool oneOf(const std::string& key, std::initializer_list<const char*> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

// The name a template's root takes when its file gives none: "prefabs/TileItem.json" -> "TileItem".
std::string fileBaseName(std::string_view file) {
    size_t slash = file.rfind('/');
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    // The size must be above 5, not equal to it, so a file called just ".json" keeps its whole
    // name instead of giving its node an empty one.
    if (base.size() > 5 && base.substr(base.size() - 5) == ".json")
        base.remove_suffix(5);
    return std::string(base);
}

// One build of one file. Nodes are made detached from the world, so no lifecycle runs while the
// tree is incomplete; the first error stops the build and the partial tree is dropped with it.
class Builder {
public:
    Builder(std::string_view file, SceneLoader::FileKind kind) : file_(file), kind_(kind) {}

    // The file's top: a scene's roots are built a node at a time by step(), a single node's root
    // now (its children then come a node at a time as well).
    void begin(const json& doc) {
        // A scene object without "roots" falls through to the next branch and is built as one
        // node. In a file of another kind "roots" has no special meaning, and build() refuses it
        // as an unknown node key.
        if (kind_ == SceneLoader::FileKind::Scene && doc.is_object() && doc.contains("roots")) {
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "roots")
                    failFile("unknown key \"" + it.key() + "\" beside \"roots\"");
            const json& roots = doc["roots"];
            if (!failed() && !roots.is_array())
                failFile("\"roots\": expected an array of nodes, got " + jv::describe(roots));
            // The entry points into `doc` instead of copying it, so the document has to outlive
            // the whole build. The null parent tells step() that these nodes are top nodes.
            if (!failed())
                work_.push_back({&roots, 0, nullptr, ""});
        } else if (doc.is_object()) {
            // The slot is added empty and build() fills it before it applies the node's keys. If
            // build() fails before that, the slot stays null, which is why find() tests for null.
            roots_.emplace_back();
            build(doc, nullptr, "", &roots_.back(), kind_ == SceneLoader::FileKind::Template);
        } else {
            failFile(kind_ == SceneLoader::FileKind::Scene ? "expected {\"roots\": [...]} or a node object"
                                                           : "expected a node object");
        }
    }

    // One node (a template instance whole, with its overrides), or once every node is there one
    // component's references. True once the build is over, done or failed. The nodes come in the
    // same order as a build in one go, depth first, so the first error is the same one.
    bool step() {
        // The last list in work_ is the deepest one, which gives the depth-first order. For roots
        // [A with children B and C, D], the first step builds A and pushes its list, the next two
        // build B and C, and the fourth drops the used-up list and builds D. The fifth drops the
        // roots and goes on to the references.
        while (!failed() && !work_.empty()) {
            Work& w = work_.back();
            if (w.next >= w.list->size()) {
                work_.pop_back();
                continue;
            }
            // build() may add work for the node's children: nothing of `w` is used after it.
            const json& item = (*w.list)[w.next++];
            Node* parent = w.parent;
            // This is a copy because build() takes the path by reference, and pushing the
            // children's list may move the entries of work_ in memory.
            const std::string parentPath = w.parentPath;
            if (parent) {
                build(item, parent, parentPath, nullptr, false);
            } else {
                roots_.emplace_back();
                build(item, nullptr, "", &roots_.back(), false);
            }
            return false;
        }
        // References, now that every node is there.
        if (!failed() && resolved_ < pending_.size()) {
            // The index moves on before the entry is resolved, so each pending entry is handled
            // once. Nothing is added to pending_ in this phase, so the reference `p` stays valid.
            const Pending& p = pending_[resolved_++];
            std::string e = SceneReferenceResolver::resolve(
                *p.component, *p.entry, p.classKey, [this](std::string_view path) { return find(path); });
            if (!e.empty())
                failAt(p.nodePath, "component " + std::string(p.component->className()) + ", " + e);
            // A step that has just failed returns false as well. The next call skips both phases
            // because of the error and returns true.
            return false;
        }
        return true;
    }

    // Moves the tree out, so call it once and only after step() has returned true; earlier it
    // would hand over a tree with missing nodes or unresolved references. After a failure the
    // result carries the error and no roots, and the partial tree is freed with the builder.
    LoadResult finish() {
        LoadResult result;
        if (failed()) {
            result.error = error_;
            return result;
        }
        result.roots = std::move(roots_);
        return result;
    }

    // Runs the same steps as a build spread over frames, without a pause, so both ways give the
    // same tree and the same first error.
    LoadResult run(const json& doc) {
        begin(doc);
        while (!step()) {
        }
        return finish();
    }

private:
    // What the second phase needs to know about one component entry. The component is owned by its
    // node, and nodes live on the heap, so the pointer holds while roots_ grows. `entry` points
    // into the document.
    struct Pending {
        Component* component;
        const json* entry;
        bool classKey; // the class is named by "class", so "type" is a field
        std::string nodePath;
    };

    // Children still to build: those of `list` from `next` on, under `parent` (null: the roots).
    struct Work {
        const json* list;
        size_t next;
        Node* parent;
        std::string parentPath;
    };

    // The error text doubles as the flag. Both fail methods put the file name and a colon in
    // front, so a kept error is never empty, even if the reason were.
    bool failed() const { return !error_.empty(); }
    void failFile(const std::string& what) {
        // The first error wins: whatever is reported later, while the calls unwind, leaves it
        // unchanged.
        if (error_.empty())
            error_ = file_ + ": " + what;
    }
    void failAt(const std::string& nodePath, const std::string& what) {
        if (error_.empty())
            error_ = file_ + ": node '" + nodePath + "', " + what;
    }

    // A path whose first name is one of the file's top nodes.
    Node* find(std::string_view path) const {
        // For "Canvas/Panel/Title" the top name is "Canvas" and "Panel/Title" is left for that
        // node's own find(). Without a slash, substr(0, npos) takes the whole path as the top
        // name.
        size_t slash = path.find('/');
        std::string_view top = path.substr(0, slash);
        for (auto& r : roots_) {
            // The first top node with the name decides. If two share it, the second is never
            // searched, even when the rest of the path exists only there.
            if (!r || r->name() != top)
                continue;
            if (slash == std::string_view::npos)
                return r.get();
            std::string_view rest = path.substr(slash + 1);
            // A path that ends in its first slash ("Canvas/") names nothing, so it gives null and
            // not the top node.
            return rest.empty() ? nullptr : r->find(rest);
        }
        return nullptr;
    }

    // Builds a node object under `parent` (or into `rootOut`) and returns it.
    Node* build(const json& j, Node* parent, const std::string& parentPath, std::unique_ptr<Node>* rootOut,
                bool templateFileRoot) {
        // Gives the path used in error messages. Top nodes have an empty parent path and so get no
        // leading slash; "?" stands in for a name that is missing or not usable.
        auto childPath = [&](const std::string& name) {
            return parentPath.empty() ? name : parentPath + "/" + name;
        };
        if (!j.is_object()) {
            failAt(childPath("?"), "expected a node object, got " + jv::describe(j));
            return nullptr;
        }
        std::string name;
        if (j.contains("name")) {
            const json& n = j["name"];
            // A '/' in a name would make the node unreachable, since paths are split at it. The
            // type is tested first because get<std::string>() throws on a value that is not a
            // string.
            if (!n.is_string() || n.get<std::string>().empty() ||
                n.get<std::string>().find('/') != std::string::npos) {
                failAt(childPath("?"), "key 'name': expected a name without '/', got " + jv::describe(n));
                return nullptr;
            }
            name = n.get<std::string>();
        }
        const bool instance = j.contains("template");
        std::unique_ptr<Node> node;
        if (instance) {
            const json& t = j["template"];
            if (!t.is_string()) {
                failAt(childPath(name.empty() ? "?" : name),
                       "key 'template': expected a template path, got " + jv::describe(t));
                return nullptr;
            }
            std::string why;
            // templateTree() is for the main thread only, and that binds every build whose file
            // may contain an instance. The false keeps the store from logging: the reason goes
            // into this build's one error.
            const Node* tpl = ResourceStore::instance().templateTree(t.get<std::string>(), false, &why);
            if (!tpl) {
                failAt(childPath(name.empty() ? "?" : name),
                       "template '" + t.get<std::string>() + "': " + why);
                return nullptr;
            }
            // The cached tree serves every instance and is const, so the name, keys and overrides
            // below are applied to a copy.
            node = Node::cloneTree(*tpl);
            if (name.empty())
                name = node->name();
        } else {
            if (name.empty())
                name = templateFileRoot ? fileBaseName(file_) : "Node";
            node = std::make_unique<Node>();
        }
        node->setName(name);
        const std::string path = childPath(name);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            // Keys are checked before the node joins the tree, so a misspelt key is an error and
            // not a silently ignored setting. "template" needs no hint for plain nodes, because
            // its presence already makes the node an instance.
            bool known = oneOf(k, {"name", "active", "rect", "position", "scale", "rotation", "components",
                                   "children"}) ||
                         (instance && oneOf(k, {"template", "overrides"}));
            if (!known) {
                failAt(path,
                       "unknown key \"" + k + "\"" +
                           (oneOf(k, {"overrides"}) ? " (only a template instance has overrides)" : ""));
                return nullptr;
            }
        }
        // Ownership moves to the parent or to the root slot next, so the node is reached through
        // this pointer from here on. It joins the tree before its keys are applied because
        // applyOverrides() asks nodes for their path(), which must include the parents.
        Node* raw = node.get();
        if (parent)
            parent->addChild(std::move(node));
        else
            *rootOut = std::move(node);
        // An instance is one piece: its overrides may reach nodes its "children" add.
        instanceDepth_ += instance ? 1 : 0;
        // An instance is applied as a patch, so its "components" entries change what the template
        // brought along. The overrides follow afterwards, when the instance's own "children" have
        // been built and can be found.
        apply(j, *raw, path, instance);
        if (!failed() && instance && j.contains("overrides"))
            applyOverrides(j["overrides"], *raw, path);
        // This is a counter and not a flag, because an instance may have another instance among
        // its children: leaving the inner one goes from 2 to 1 and the outer one is still built in
        // one piece. No return lies between the two changes, so the count is restored after a
        // failure too.
        instanceDepth_ -= instance ? 1 : 0;
        return failed() ? nullptr : raw;
    }

    // The keys shared by plain nodes, instances and overrides. With `patch`, a component entry
    // changes the node's first component of its class when there is one.
    void apply(const json& j, Node& node, const std::string& path, bool patch) {
        if (j.contains("active")) {
            bool active = true;
            if (auto e = jv::readBool(j["active"], active); !e.empty())
                return failAt(path, "key 'active': " + e);
            node.setActive(active);
        }
        if (j.contains("rect"))
            applyRect(j["rect"], node, path);
        if (!failed() && j.contains("position")) {
            // Both keys place the node, and the later one would silently win. A "rect" without
            // "pos" may stand beside "position".
            if (j.contains("rect") && j["rect"].is_object() && j["rect"].contains("pos"))
                return failAt(path, "key 'position': give either \"position\" or \"rect\".\"pos\", not both");
            Vec3 p{0.f};
            if (auto e = jv::readVec3(j["position"], p); !e.empty())
                return failAt(path, "key 'position': " + e);
            node.setLocalPosition(p);
        }
        if (!failed() && j.contains("scale")) {
            const json& s = j["scale"];
            Vec3 v{1.f};
            if (s.is_number()) {
                float k = 1.f;
                if (auto e = jv::readFloat(s, k); !e.empty())
                    return failAt(path, "key 'scale': " + e);
                // A single number scales x and y and leaves depth alone: 2 gives (2, 2, 1). An
                // array of two gets the same z below, so [2, 3] gives (2, 3, 1).
                v = Vec3(k, k, 1.f);
            } else {
                v = Vec3(1.f);
                if (auto e = jv::readVec3(s, v); !e.empty())
                    return failAt(path, "key 'scale': " + e);
                if (s.is_array() && s.size() == 2)
                    v.z = 1.f;
            }
            node.setLocalScale(v);
        }
        if (!failed() && j.contains("rotation")) {
            const json& r = j["rotation"];
            Vec3 v{0.f};
            if (r.is_number()) {
                // A single number is a turn about z, the usual one for flat content: 90 gives the
                // angles (0, 0, 90).
                if (auto e = jv::readFloat(r, v.z); !e.empty())
                    return failAt(path, "key 'rotation': " + e);
            } else if (auto e = jv::readVec3(r, v); !e.empty()) {
                return failAt(path, "key 'rotation': " + e);
            }
            node.setLocalEulerAngles(v);
        }
        if (!failed() && j.contains("components"))
            applyComponents(j["components"], node, path, patch);
        if (!failed() && j.contains("children")) {
            const json& children = j["children"];
            if (!children.is_array())
                return failAt(path,
                              "key 'children': expected an array of nodes, got " + jv::describe(children));
            // Outside an instance the children are only queued, and later steps build them one at
            // a time. This must stay the last key handled: the node is then complete before its
            // first child, and errors appear in depth-first order.
            if (instanceDepth_ == 0) {
                work_.push_back({&children, 0, &node, path});
                return;
            }
            // Inside an instance the children are built at once by recursion, because
            // applyOverrides() runs right after this and has to find them.
            for (size_t i = 0; !failed() && i < children.size(); ++i)
                build(children[i], &node, path, nullptr, false);
        }
    }

    void applyRect(const json& r, Node& node, const std::string& path) {
        if (!r.is_object())
            return failAt(path, "key 'rect': expected an object, got " + jv::describe(r));
        // The first pass only checks, so a rect with a bad key or value leaves the node unchanged.
        // It can't set values as it goes: nlohmann::json visits keys in alphabetical order, which
        // would put "pos" before "size".
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string& k = it.key();
            Vec2 v{0.f};
            if (!oneOf(k, {"anchorMin", "anchorMax", "pivot", "size", "pos"}))
                return failAt(path, "key 'rect': unknown key \"" + k +
                                        "\" (a rect has anchorMin, anchorMax, pivot, size, pos)");
            if (auto e = jv::readVec2(it.value(), v); !e.empty())
                return failAt(path, "key 'rect." + k + "': " + e);
        }
        // Anchors and pivot first: the position and size are relative to them.
        Vec2 v{0.f};
        // Every value present was read without error in the pass above, so these reads can't fail
        // on a bad value, and `v` is overwritten before each use.
        if (r.contains("anchorMin") && jv::readVec2(r["anchorMin"], v).empty())
            node.setAnchorMin(v);
        if (r.contains("anchorMax") && jv::readVec2(r["anchorMax"], v).empty())
            node.setAnchorMax(v);
        if (r.contains("pivot") && jv::readVec2(r["pivot"], v).empty())
            node.setPivot(v);
        if (r.contains("size") && jv::readVec2(r["size"], v).empty())
            node.setSizeDelta(v);
        if (r.contains("pos") && jv::readVec2(r["pos"], v).empty())
            node.setAnchoredPosition(v);
    }

    void applyComponents(const json& list, Node& node, const std::string& path, bool patch) {
        if (!list.is_array())
            return failAt(path, "key 'components': expected an array, got " + jv::describe(list));
        for (size_t i = 0; !failed() && i < list.size(); ++i) {
            const json& entry = list[i];
            const std::string at = "components[" + std::to_string(i) + "]";
            if (!entry.is_object())
                return failAt(path, at + ": expected a component object, got " + jv::describe(entry));
            // "class" wins when both keys are present. "type" is then read as an ordinary field,
            // which lets a component have a field of that name.
            const bool byClassKey = entry.contains("class");
            const char* classKey = byClassKey ? "class" : "type";
            if (!entry.contains(classKey) || !entry[classKey].is_string())
                return failAt(path, at + ": a component needs its class name in \"type\" (or \"class\")");
            const std::string className = entry[classKey].get<std::string>();
            // In a patch, two entries of one class both change the same first component; on a
            // plain node they make two components. If a patched node has no component of the
            // class, the entry adds one.
            Component* component = patch ? node.componentByClass(className) : nullptr;
            if (!component) {
                std::unique_ptr<Component> made = ComponentRegistry::create(className);
                if (!made)
                    return failAt(path, "component " + className + ": unknown component class '" + className +
                                            "' (is it registered?)");
                component = node.attach(std::move(made));
            }
            const std::string where = "component " + className + ", ";
            if (entry.contains("enabled")) {
                bool enabled = true;
                if (auto e = jv::readBool(entry["enabled"], enabled); !e.empty())
                    return failAt(path, where + "key 'enabled': " + e);
                component->setEnabled(enabled);
            }
            if (auto e = SceneFieldReader::read(*component, entry, byClassKey); !e.empty())
                return failAt(path, where + e);
            // This has to come after read(): it asks the component for its texts again and
            // compares them with the file, to catch a choice the class did not accept.
            if (auto e = SceneFieldReader::checkTexts(*component, entry, byClassKey); !e.empty())
                return failAt(path, where + e);
            // References wait here because they may point to nodes further down the file. An entry
            // is added for each component object, so a component that is patched again by an
            // override is resolved once per object, in file-walk order.
            pending_.push_back({component, &entry, byClassKey, path});
        }
    }

    void applyOverrides(const json& overrides, Node& instance, const std::string& path) {
        if (!overrides.is_object())
            return failAt(path, "key 'overrides': expected an object of \"path\": {node keys}, got " +
                                    jv::describe(overrides));
        // Keys come in alphabetical order, and a rename counts at once for the keys after it. If
        // "A" is renamed to "B", a following "A/C" no longer finds its node, while "B/C" does.
        for (auto it = overrides.begin(); !failed() && it != overrides.end(); ++it) {
            const std::string& inner = it.key();
            const json& patch = it.value();
            // An empty path is refused: the instance's root is changed by the keys beside
            // "overrides", not from inside it.
            Node* target = inner.empty() ? nullptr : instance.find(inner);
            if (!target)
                return failAt(path, "key 'overrides': no node '" + inner + "' in the instance");
            const std::string targetPath = path + "/" + inner;
            if (!patch.is_object())
                return failAt(targetPath,
                              "override: expected an object of node keys, got " + jv::describe(patch));
            // "template" and "overrides" are not in this list, so an override can't turn an
            // existing node into another instance. The check runs before this target is changed.
            for (auto k = patch.begin(); k != patch.end(); ++k)
                if (!oneOf(k.key(), {"name", "active", "rect", "position", "scale", "rotation", "components",
                                     "children"}))
                    return failAt(targetPath, "override: unknown key \"" + k.key() + "\"");
            if (patch.contains("name")) {
                const json& n = patch["name"];
                if (!n.is_string() || n.get<std::string>().empty() ||
                    n.get<std::string>().find('/') != std::string::npos)
                    return failAt(targetPath,
                                  "key 'name': expected a name without '/', got " + jv::describe(n));
                target->setName(n.get<std::string>());
            }
            // The tree is still detached, so its own path is the path in this file.
            apply(patch, *target, target->path(), true);
        }
    }

    std::string file_;
    SceneLoader::FileKind kind_;
    std::vector<std::unique_ptr<Node>> roots_;
    // Filled in build order while nodes are made, then read through resolved_ once work_ is empty.
    std::vector<Pending> pending_;
    std::vector<Work> work_;
    size_t resolved_ = 0;
    int instanceDepth_ = 0;
    std::string error_;
};

} // namespace

// The builder keeps raw pointers into the document, so the two live together. `document` is
// declared first and therefore destroyed last.
struct SceneBuild::Impl {
    std::shared_ptr<const json> document;
    Builder builder;
};

SceneBuild::SceneBuild(std::shared_ptr<const json> document, std::string_view file,
                       SceneLoader::FileKind kind)
    : impl_(new Impl{std::move(document), Builder(file, kind)}) {
    // Begins from the stored document and not from the parameter, which has been moved from. The
    // document must not be null. For a file with a single top node, that node is already built
    // here, so an error may be waiting before the first step().
    impl_->builder.begin(*impl_->document);
}

SceneBuild::~SceneBuild() = default;

// Call this until it returns true, for example a few times per frame, and then call take() once.
bool SceneBuild::step() {
    return impl_->builder.step();
}

LoadResult SceneBuild::take() {
    return impl_->builder.finish();
}

LoadResult SceneLoader::build(const json& document, std::string_view file, FileKind kind) {
    // The builder is a temporary, so its pointers into `document` end with this call.
    return Builder(file, kind).run(document);
}

LoadResult SceneLoader::parse(std::string_view text, std::string_view file, FileKind kind) {
    std::string error;
    auto doc = parseJson(text, file, error);
    if (!doc) {
        // The error already starts with the file name, put there by parseJson(), so it is passed
        // on as it is.
        LoadResult r;
        r.error = error;
        return r;
    }
    return build(*doc, file, kind);
}

std::string SceneLoader::sceneResource(std::string_view name) {
    return "scenes/" + std::string(name);
}

LoadResult SceneLoader::loadScene(std::string_view name) {
    LoadResult r;
    const std::string resource = sceneResource(name);
    const std::string file = resource + ".json";
    // The slash test goes further than the store's rule: "a/b" would make the valid resource name
    // "scenes/a/b" but is refused, since a scene lies directly in scenes/. An empty name fails the
    // first test, as "scenes/" ends in an empty part.
    if (!ResourceStore::isValidName(resource) || name.find('/') != std::string_view::npos) {
        r.error =
            "refused the scene name '" + std::string(name) + "': a scene is named by its file in scenes/";
        return r;
    }
    auto text = ResourceStore::instance().readFile(resource, ".json");
    if (!text) {
        r.error = "no scene '" + std::string(name) + "' (" +
                  ResourceStore::instance().fullPath(resource, ".json") + " cannot be read)";
        return r;
    }
    return parse(*text, file, FileKind::Scene);
}

std::shared_ptr<json> SceneLoader::parseJson(std::string_view text, std::string_view file,
                                             std::string& error) {
    try {
        return std::make_shared<json>(json::parse(text.begin(), text.end(), nullptr, true, true));
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag;
        // a number beyond a double's range ("1e999") comes as out_of_range.406 the same way.
        std::string what = e.what();
        // The text is cut only if it starts with the tag and the closing bracket is found; any
        // other message is kept whole.
        if (size_t close = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        error = std::string(file) + ": " + what;
        return nullptr;
    }
}

MaterialPtr SceneLoader::materialFromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "expected {\"shader\": \"name\", \"floats\": {\"_Name\": 0}}, got " + jv::describe(j);
        return nullptr;
    }
    // Keys that are absent keep the defaults of Material, so "{}" is a valid material. After an
    // error the half-filled object is dropped, and the caller gets null with the reason but
    // without a file name.
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "shader") {
            if (auto e = jv::readString(it.value(), m->shader); !e.empty()) {
                error = "\"shader\": " + e;
                return nullptr;
            }
        } else if (k == "floats") {
            if (!it.value().is_object()) {
                error = "\"floats\": expected an object of numbers, got " + jv::describe(it.value());
                return nullptr;
            }
            for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                float v = 0.f;
                if (auto e = jv::readFloat(f.value(), v); !e.empty()) {
                    error = "\"floats\".\"" + f.key() + "\": " + e;
                    return nullptr;
                }
                m->setFloat(f.key(), v);
            }
        } else {
            error = "unknown key \"" + k + "\" in a material (it has shader, floats)";
            return nullptr;
        }
    }
    return m;
}

} // namespace engine
