// ScenePreloader: reading, parsing and warming the caches off the main thread.
#include "engine/resources/ScenePreloader.hpp"

#include "engine/resources/ResourceStore.hpp"
#include "engine/resources/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include <vector>

namespace engine {

using nlohmann::json;

namespace {

// Every text below a component object: field values, sprite and sheet paths, binding targets.
void collectStrings(const json& j, ScenePreloader::Names& out) {
    if (j.is_string()) {
        // Whether a string really is a resource can't be told here, so a label text that passes
        // isValidName is collected too; preload() later loads a name only if a matching file
        // exists.
        const std::string& s = j.get_ref<const std::string&>();
        if (ResourceStore::isValidName(s))
            out.resources.insert(s);
    } else if (j.is_array() || j.is_object()) {
        // A template reference in a field: {"template": "prefabs/X"}.
        if (j.is_object() && j.contains("template") && j["template"].is_string() &&
            ResourceStore::isValidName(j["template"].get_ref<const std::string&>()))
            out.templates.insert(j["template"].get<std::string>());
        // The recursion also visits the "template" string itself, so that name lands in both sets.
        // Keys are not collected, only values.
        for (const auto& v : j)
            collectStrings(v, out);
    }
}

void collectNode(const json& j, ScenePreloader::Names& out) {
    // "roots" and "children" arrive here as arrays, a whole document or an override patch as an
    // object; anything else is ignored, leaving SceneLoader to reject it.
    if (j.is_array()) {
        for (const auto& v : j)
            collectNode(v, out);
        return;
    }
    if (!j.is_object())
        return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "template" && v.is_string() && ResourceStore::isValidName(v.get_ref<const std::string&>()))
            out.templates.insert(v.get<std::string>());
        else if (k == "components")
            collectStrings(v, out);
        else if (k == "roots" || k == "children")
            collectNode(v, out);
        else if (k == "overrides" && v.is_object())
            for (const auto& patch : v)
                collectNode(patch, out);
    }
}

} // namespace

void ScenePreloader::collect(const json& doc, Names& out) {
    collectNode(doc, out);
}

// Results are dropped: the calls matter for what they leave in the store. The tests are
// independent, so one name with both a .png and an .ogg loads as sprite and clip.
void ScenePreloader::preload(std::string_view name) {
    ResourceStore& store = ResourceStore::instance();
    if (store.fileExists(name, ".png") || store.fileExists(name, ".svg")) {
        store.sprite(name, false);
        if (store.fileExists(name, ".sheet.json"))
            store.sheet(name, false);
    }
    if (store.fileExists(name, ".ttf") || store.fileExists(name, ".otf"))
        store.font(name, false);
    if (store.fileExists(name, ".ogg") || store.fileExists(name, ".wav"))
        store.clip(name, false);
    if (store.fileExists(name, ".mat.json"))
        store.material(name, false);
}

ScenePreloader::Output ScenePreloader::run(const std::string& sceneName,
                                           const std::function<void(float)>& progress,
                                           const std::atomic<bool>& cancel) {
    Output out;
    ResourceStore& store = ResourceStore::instance();
    const std::string resource = SceneLoader::sceneResource(sceneName);
    const std::string file = resource + ".json";
    // Checked before any file access; a name such as "sub/Main" is refused even if its path would
    // be valid.
    if (!ResourceStore::isValidName(resource) || sceneName.find('/') != std::string::npos) {
        out.error = "refused the scene name '" + sceneName + "': a scene is named by its file in scenes/";
        return out;
    }
    auto text = store.readFile(resource, ".json");
    if (!text) {
        out.error = "no scene '" + sceneName + "' (" + store.fullPath(resource, ".json") + " cannot be read)";
        return out;
    }
    out.document = SceneLoader::parseJson(*text, file, out.error);
    if (!out.document)
        return out;
    progress(0.1f);

    // Templates first (each may name more templates), then everything they all name.
    Names names;
    collect(*out.document, names);
    std::set<std::string> seen;
    std::vector<std::string> queue(names.templates.begin(), names.templates.end());
    while (!queue.empty() && !cancel) {
        std::string t = queue.back();
        queue.pop_back();
        // Stops templates that name each other from looping: with A naming B and B naming A, each
        // is read once. It also drops names queued twice.
        if (!seen.insert(t).second)
            continue;
        // A template that gives no document is skipped without setting an error.
        if (auto doc = store.templateDocument(t)) {
            Names inner;
            collect(*doc, inner);
            names.resources.insert(inner.resources.begin(), inner.resources.end());
            for (const auto& n : inner.templates)
                if (!seen.count(n))
                    queue.push_back(n);
        }
    }
    progress(0.2f);
    size_t done = 0;
    for (const auto& name : names.resources) {
        // Cancelling takes effect between resources, so one already loading finishes first. The
        // document is still returned, with no error.
        if (cancel)
            break;
        preload(name);
        ++done;
        // With four resources the steps are 0.4, 0.6, 0.8 and 1.0. An empty set never reaches this
        // division.
        progress(0.2f + 0.8f * static_cast<float>(done) / static_cast<float>(names.resources.size()));
    }
    progress(1.f);
    return out;
}

} // namespace engine
