// ResourceStore: the caches behind Resources, with quiet lookups that say why something failed.
#pragma once

#include "engine/core/Assets.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// Resources is the face the game sees; the scene loader and the background scene loader use this
// store directly so that a failed lookup becomes part of their one error line instead of a log
// line of its own. Every lookup takes `report`: when set, a failure is logged the first time it
// happens for that path (and the store remembers it, so a missing picture asked for every frame
// logs once). `why` receives the reason either way.
//
// Everything except templates may be loaded from any thread: files are read and decoded outside
// the lock, and when two threads load one path at once the first result kept is the one both get.
// Template trees are made of nodes and components and are built on the main thread only.
class ResourceStore {
public:
    static ResourceStore& instance();

    // Changing the root empties every cache. Template trees are freed with it, so nodes that still
    // point at a template (a prefab field) must be gone first: this is for start-up, tests and tools.
    void setRoot(std::string folder);
    std::string root();

    // Resource names are relative paths inside the assets folder: '/'-separated, no empty, "." or
    // ".." parts, no '\', ':' or NUL. Anything else could reach outside the folder.
    static bool isValidName(std::string_view path);

    std::optional<std::string> text(std::string_view path, bool report, std::string* why = nullptr);
    SpritePtr sprite(std::string_view path, bool report, std::string* why = nullptr);
    std::optional<std::vector<SpritePtr>> sheet(std::string_view path, bool report,
                                                std::string* why = nullptr);
    // A picture the screen shows at `shown` pixels, or a sheet of equal cells each shown at
    // `cellShown`: when that is smaller than the picture, it is decoded once and reduced to it
    // (PictureReducer), kept apart from the picture at its own size and within the same budget.
    // Otherwise (and for vector images, and in the browser, which keeps pictures itself) the same
    // as the lookups above.
    SpritePtr sprite(std::string_view path, Vec2 shown, bool report, std::string* why = nullptr);
    std::optional<std::vector<SpritePtr>> sheet(std::string_view path, Vec2 cellShown, bool report,
                                                std::string* why = nullptr);
    FontPtr font(std::string_view path, bool report, std::string* why = nullptr);
    AudioClipPtr clip(std::string_view path, bool report, std::string* why = nullptr);
    MaterialPtr material(std::string_view path, bool report, std::string* why = nullptr);
    // The parsed JSON document of a template file (<path>.json), kept until its tree is built.
    std::shared_ptr<const nlohmann::json> templateDocument(std::string_view path, std::string* why = nullptr);
    // Main thread only.
    const Node* templateTree(std::string_view path, bool report, std::string* why = nullptr);

    void clear();

    // Large pictures (a level's picture sheet, its board picture) are kept only within a budget:
    // when the large images held pass it, those that nothing outside the store uses any more (no
    // scene's sprite points at them) are released, least recently asked for first, and read again
    // when next asked for. Small images stay for the whole run.
    static constexpr size_t kLargeImageBytes = 256 * 1024;
    static constexpr size_t kDefaultLargeImageBudget = 24 * 1024 * 1024;
    void setLargeImageBudget(size_t bytes, size_t largeFrom = kLargeImageBytes);
    // Bytes of the large images the store holds now.
    size_t largeImageBytes();
    // Lets go of large images nothing uses any more while the budget is passed (those still in
    // use when a newer one came in); done on its own a few frames after a level is built.
    void releaseUnusedLargeImages();

    // Reads a whole file under the root (path plus extension); nullopt when it cannot be opened.
    std::optional<std::string> readFile(std::string_view path, std::string_view extension);
    bool fileExists(std::string_view path, std::string_view extension);
    std::string fullPath(std::string_view path, std::string_view extension);

private:
    ResourceStore() = default;
    void reportOnce(const std::string& key, const std::string& message);
    // `path` is a resource name or a reduced picture's key (a name, ':' and a size).
    std::shared_ptr<Texture> texture(std::string_view path, std::string* why);
    SpritePtr keyedSprite(std::string_view path, bool report, std::string* why);
    std::optional<std::vector<SpritePtr>> keyedSheet(std::string_view path, bool report, std::string* why);
    struct Reduction {
        std::string_view file;     // the resource name
        int width = 0, height = 0; // 0: the picture at its own size
    };
    static Reduction reductionOf(std::string_view key);
    // A PNG's width and height from its header; nullopt for anything else.
    std::optional<glm::ivec2> pictureSize(std::string_view path);
    bool checkName(std::string_view kind, std::string_view path, bool report, std::string* why);
    void releaseUnusedLocked();
    void touchLocked(std::string_view path);
    void fail(std::string_view kind, std::string_view path, bool report, std::string* why,
              const std::string& reason);

    std::mutex mutex_;
    std::string root_;
    bool rootSet_ = false;
    std::set<std::string, std::less<>> reported_;
    std::map<std::string, std::optional<std::string>, std::less<>> texts_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_; // null: failed
    std::map<std::string, std::string, std::less<>> textureErrors_;
    std::map<std::string, std::uint64_t, std::less<>> lastAsked_; // large images: when last asked for
    std::uint64_t askClock_ = 0;
    size_t largeBudget_ = kDefaultLargeImageBudget;
    size_t largeFrom_ = kLargeImageBytes;
    std::map<std::string, SpritePtr, std::less<>> sprites_;
    struct SheetEntry {
        std::vector<SpritePtr> sprites;
        std::string error; // non-empty: the sheet failed
    };
    std::map<std::string, SheetEntry, std::less<>> sheets_;
    std::map<std::string, FontPtr, std::less<>> fonts_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    struct MaterialEntry {
        MaterialPtr material;
        std::string error;
    };
    std::map<std::string, MaterialEntry, std::less<>> materials_;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> documents_;
    std::optional<std::set<std::string, std::less<>>> files_; // the page's asset names, once listed

    // Main thread only, so outside the lock.
    struct TemplateEntry {
        std::unique_ptr<Node> root;
        std::string error;
    };
    std::map<std::string, TemplateEntry, std::less<>> templates_;
    std::set<std::string, std::less<>> building_; // templates being built: a second visit is a cycle
};

} // namespace engine
