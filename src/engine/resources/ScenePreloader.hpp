// ScenePreloader: the background half of an asynchronous scene load: the file read and parsed,
// and the pictures, fonts, clips, materials and templates it names loaded into the caches.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Runs on a worker thread and touches nothing but the resource store, which is safe to share.
// Nothing here knows component fields, so every text inside a component object (and every
// template an instance names) is a candidate: what exists under the assets root as an image,
// sheet, font, clip or material is loaded, the rest is passed over quietly. The main-thread build
// reports whatever is really missing.
class ScenePreloader {
public:
    struct Output {
        std::shared_ptr<nlohmann::json> document; // null when the file could not be read or parsed
        std::string error;
    };
    // `progress` receives 0..1 of the background work as it goes; `cancel` stops it early.
    static Output run(const std::string& sceneName, const std::function<void(float)>& progress,
                      const std::atomic<bool>& cancel);

    // The candidate resource names of a document and of the templates it names, recursively.
    struct Names {
        std::set<std::string> resources;
        std::set<std::string> templates;
    };
    static void collect(const nlohmann::json& doc, Names& out);

    // Loads what a candidate name turns out to be; quiet about names that are nothing.
    static void preload(std::string_view name);

    // The same work a piece at a time, for a thread that must keep drawing frames in between (a
    // page's): the file read and parsed, then one template, then one resource name per step.
    class Job {
    public:
        explicit Job(std::string sceneName);
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Does the next piece; true once there is nothing left (the result is then ready).
        bool step();
        bool finished() const { return stage_ == Stage::Done; }
        float progress() const;
        // The result, once finished.
        Output take() { return std::move(out_); }

    private:
        enum class Stage { Read, Templates, Resources, Done };
        std::string sceneName_;
        Stage stage_ = Stage::Read;
        Output out_;
        std::unique_ptr<Names> names_;
        std::set<std::string> seen_;
        std::vector<std::string> queue_;
        std::vector<std::string> resources_;
        size_t done_ = 0;
    };
};

} // namespace engine
