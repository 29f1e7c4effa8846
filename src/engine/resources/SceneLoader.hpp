// SceneLoader: builds node trees with their components from scene and template files.
#pragma once

#include "engine/core/Assets.hpp"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Scene and template files are JSON with // and /* */ comments.
//
// A template (prefab) file, "prefabs/TileItem.json", is one node object. A scene file,
// "scenes/MainScene.json", is {"roots": [node, ...]}; a single node object is a scene of one root.
//
// A node object (every key optional):
//   "name": "Canvas"              default "Node"; a template's root defaults to the file's name
//   "active": true
//   "rect": { "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//             "size": [w, h],     the size delta: the size itself unless the anchors stretch,
//                                 then what is added to the stretched size ([0, 0] fills the parent)
//             "pos": [x, y] }     the anchored position: the pivot's offset from the anchor point
//   "position": [x, y, z]         the local position, instead of "pos"; it is turned into "pos"
//                                 against the parent's rectangle at load time, so a template's
//                                 root (which has no parent yet) should use "pos"
//   "scale": [x, y, z], [x, y] or a number
//   "rotation": [x, y, z] in degrees, or a number (about z)
//   "components": [ {"type": "Image", "sprite": "sprites/cell", "color": "#8fa3b8ff"}, ... ]
//   "children": [ node, ... ]
//
// A component object names its class with "type". When the class has a field called "type" itself
// (Image: "Simple" or "Sliced"), the class is named with "class" instead and "type" is the field:
//   {"class": "Image", "type": "Sliced", "borderLeft": 12}
// "enabled": false switches the component off. Every other key is a field the class lists in its
// fields(); a field left out keeps the class's default. Values by the field's kind:
//   bool, int, float, string   true/false, integers, numbers, strings
//   Vec2, Vec3                 [x, y], [x, y, z]
//   colour                     "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] in 0..1
//   sprite                     "sprites/cell", one sprite of a sheet {"sheet": "GeniusImages/3-1",
//                              "index": 4}, or null
//   sprite list                [sprite, ...], or {"sheet": "GeniusImages/3-1"} for the whole sheet
//   font, clip                 "fonts/Main", "sounds/click", or null
//   material                   "materials/Light" (one material shared by every user of the path) or
//                              {"shader": "...", "floats": {"_Name": 0}} (this field's own), or null
//   text list                  ["a", "b"]
//   node                       "Canvas/GameView/Map": a path whose first name is a top node of the
//                              file (one of a scene's roots, or the template's root), then child
//                              names; {"template": "prefabs/TileItem"}; or null
//   node list                  [node, ...]
//   component                  a node; the field gets the first component of its type on it
//   method bindings            [{"target": "Canvas/GameView", "method": "onClickHint",
//                                "component": "GameCtrl", "argument": "text"}]  (the last two
//                              optional); the target must have the method
// References are resolved after the whole file is built, so they may point forwards and into
// template instances.
//
// A template instance is a node object with "template": "prefabs/TileItem". The node is a copy of
// the template's tree, changed by the other keys: "name", "active", "rect" (only the keys given),
// "position", "scale", "rotation"; "components" sets fields of the first component of that class on
// the instance's root, or adds one when there is none; "children" adds nodes after the template's
// own; "overrides" maps paths inside the instance to node objects (no "template" or "overrides"
// of their own) that change those nodes the same way:
//   {"template": "prefabs/TileItem", "name": "Tile3", "rect": {"pos": [70, 0]},
//    "overrides": {"Icon": {"active": false}, "Label": {"components": [{"type": "Text", "text": "3"}]}}}
//
// Every key is checked: a key that is not a node key or a field of its component fails the load, as
// do a syntax error, an unknown class, a path or resource that does not exist and a value of the
// wrong kind. The error is one line naming the file, the node path and the field:
//   scenes/MainScene.json: node 'Canvas/GameView/Map', component Image, field 'sprite': no image ...

namespace engine {

class Node;

// The roots a file built (one for a template), or the reason it could not be built. Nothing is in
// the world yet: the caller adds the roots, or drops them all.
struct LoadResult {
    std::vector<std::unique_ptr<Node>> roots;
    std::string error;

    LoadResult();
    LoadResult(LoadResult&&) noexcept;
    LoadResult& operator=(LoadResult&&) noexcept;
    ~LoadResult();

    bool ok() const { return error.empty(); }
};

class SceneLoader {
public:
    enum class FileKind { Scene, Template };

    // None of these log; the caller reports the error (SceneManager and Resources do).
    // `file` names the file in error messages ("scenes/MainScene.json").
    static LoadResult build(const nlohmann::json& document, std::string_view file, FileKind kind);
    static LoadResult parse(std::string_view text, std::string_view file, FileKind kind);
    // Reads and builds assets/scenes/<name>.json.
    static LoadResult loadScene(std::string_view name);
    // The resource name of a scene: "scenes/<name>".
    static std::string sceneResource(std::string_view name);

    // JSON with comments; null and "<file>: <line and column>: <problem>" on a syntax error.
    static std::shared_ptr<nlohmann::json> parseJson(std::string_view text, std::string_view file,
                                                     std::string& error);
    // {"shader": "UI/Light", "floats": {"_Progress": 0}}: a new material, or null and the reason.
    static MaterialPtr materialFromJson(const nlohmann::json& j, std::string& error);
};

// A build done a piece at a time, for a thread that must keep drawing frames in between (a
// page's): one node per step (a template instance whole), then one component's references. The
// result is the one SceneLoader::build gives for the same document.
class SceneBuild {
public:
    SceneBuild(std::shared_ptr<const nlohmann::json> document, std::string_view file,
               SceneLoader::FileKind kind);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Does the next piece; true once the build is over (done or failed).
    bool step();
    // The result, once over.
    LoadResult take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
