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
    // Strings are gathered without knowing the field's kind, so a plain text that happens to pass
    // isValidName() goes in as well. That costs only a few file lookups, because preload() loads
    // nothing for a name without a matching file.
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (ResourceStore::isValidName(s))
            out.resources.insert(s);
    } else if (j.is_array() || j.is_object()) {
        // A template reference in a field: {"template": "prefabs/X"}.
        if (j.is_object() && j.contains("template") && j["template"].is_string() &&
            ResourceStore::isValidName(j["template"].get_ref<const std::string&>()))
            out.templates.insert(j["template"].get<std::string>());
        // Iterating an object yields its values, not its keys, so field names are never gathered.
        // A template's path is visited here too and lands in both sets.
        for (const auto& v : j)
            collectStrings(v, out);
    }
}

void collectNode(const json& j, ScenePreloader::Names& out) {
    if (j.is_array()) {
        for (const auto& v : j)
            collectNode(v, out);
        return;
    }
    if (!j.is_object())
        return;
    // Only keys that can lead to files are followed. Strings such as a node's "name" are passed
    // over, while everything under "components" goes to collectStrings().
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

// The kind of a resource is found by probing file extensions, since a gathered name carries no
// type. The checks are independent, so one name can load both a sprite and a clip.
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

ScenePreloader::Job::Job(std::string sceneName) : sceneName_(std::move(sceneName)) {}

ScenePreloader::Job::~Job() = default;

// Reading counts as 0, templates as 0.1, and resources share the range from 0.2 to 1. With 1 of 4
// resources done the value is 0.2 + 0.8 * 1 / 4 = 0.4. A job that failed also reports 1.
float ScenePreloader::Job::progress() const {
    switch (stage_) {
    case Stage::Read:
        return 0.f;
    case Stage::Templates:
        return 0.1f;
    case Stage::Resources:
        return resources_.empty()
                   ? 0.2f
                   : 0.2f + 0.8f * static_cast<float>(done_) / static_cast<float>(resources_.size());
    case Stage::Done:
        break;
    }
    return 1.f;
}

bool ScenePreloader::Job::step() {
    ResourceStore& store = ResourceStore::instance();
    switch (stage_) {
    case Stage::Read: {
        // Set first so that every early break below ends the job; only a successful parse moves it
        // on to Templates. A failure is recognised by the null document in the output.
        stage_ = Stage::Done;
        const std::string resource = SceneLoader::sceneResource(sceneName_);
        const std::string file = resource + ".json";
        if (!ResourceStore::isValidName(resource) || sceneName_.find('/') != std::string::npos) {
            out_.error =
                "refused the scene name '" + sceneName_ + "': a scene is named by its file in scenes/";
            break;
        }
        auto text = store.readFile(resource, ".json");
        if (!text) {
            out_.error =
                "no scene '" + sceneName_ + "' (" + store.fullPath(resource, ".json") + " cannot be read)";
            break;
        }
        out_.document = SceneLoader::parseJson(*text, file, out_.error);
        if (!out_.document)
            break;
        // Templates first (each may name more templates), then everything they all name.
        names_ = std::make_unique<Names>();
        collect(*out_.document, *names_);
        queue_.assign(names_->templates.begin(), names_->templates.end());
        stage_ = Stage::Templates;
        break;
    }
    case Stage::Templates: {
        // A name can be queued twice, because it enters seen_ only when it is taken out. Dropping
        // repeats here keeps them from using up a step.
        while (!queue_.empty() && seen_.count(queue_.back()))
            queue_.pop_back();
        if (queue_.empty()) {
            resources_.assign(names_->resources.begin(), names_->resources.end());
            names_.reset();
            stage_ = resources_.empty() ? Stage::Done : Stage::Resources;
            break;
        }
        std::string t = queue_.back();
        queue_.pop_back();
        seen_.insert(t);
        // A template that yields no document is skipped and the job goes on. Checking seen_ before
        // queueing also lets templates that name each other come to an end.
        if (auto doc = store.templateDocument(t)) {
            Names inner;
            collect(*doc, inner);
            names_->resources.insert(inner.resources.begin(), inner.resources.end());
            for (const auto& n : inner.templates)
                if (!seen_.count(n))
                    queue_.push_back(n);
        }
        break;
    }
    case Stage::Resources:
        // The index stays in range because this stage is entered only with a non-empty list and
        // left as soon as done_ reaches its size.
        preload(resources_[done_++]);
        if (done_ == resources_.size())
            stage_ = Stage::Done;
        break;
    case Stage::Done:
        break;
    }
    return stage_ == Stage::Done;
}

ScenePreloader::Output ScenePreloader::run(const std::string& sceneName,
                                           const std::function<void(float)>& progress,
                                           const std::atomic<bool>& cancel) {
    Job job(sceneName);
    float told = 0.f;
    // Cancelling takes effect between steps, so a piece already begun is finished first.
    while (!cancel && !job.step()) {
        // Told at the same points as ever: after the file, after the templates, after each name.
        const float p = job.progress();
        if (p != told)
            progress(told = p);
    }
    Output out = job.take();
    // The step that ends the job also ends the loop before its progress is told, so the final 1 is
    // sent here, and only for a load that succeeded and was not cancelled.
    if (out.document && !cancel)
        progress(1.f);
    return out;
}

} // namespace engine
