// Probe: a test component with a field of every kind a scene file can set, and two methods that
// buttons can call by name.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp" // Node must be complete where Node* fields are listed
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace restest {

class Probe : public engine::ComponentOf<Probe> {
public:
    static constexpr const char* kClassName = "Probe";
    static inline int awakes = 0;

    int count = 0;
    float speed = 0.f;
    bool flag = false;
    std::string title;
    engine::Vec2 offset{0.f};
    engine::Vec3 where{0.f};
    engine::Color tint;
    engine::SpritePtr icon;
    std::vector<engine::SpritePtr> pictures;
    engine::FontPtr font;
    engine::AudioClipPtr clip;
    engine::MaterialPtr material;
    std::vector<std::string> words;
    engine::Node* target = nullptr;
    engine::Node* prefab = nullptr;
    std::vector<engine::Node*> nodes;
    engine::Text* label = nullptr;
    std::vector<engine::MethodBinding> calls;

    int hints = 0;
    std::string said;

    void fields(engine::FieldVisitor& v) override {
        v.field("count", count);
        v.field("speed", speed);
        v.field("flag", flag);
        v.field("title", title);
        v.field("offset", offset);
        v.field("where", where);
        v.field("tint", tint);
        v.field("icon", icon);
        v.field("pictures", pictures);
        v.field("font", font);
        v.field("clip", clip);
        v.field("material", material);
        v.field("words", words);
        v.field("target", target);
        v.field("prefab", prefab);
        v.field("nodes", nodes);
        v.field("label", label);
        v.field("calls", calls);
    }
    void awake() override { ++awakes; }

    void onClickHint() { ++hints; }
    void say(const std::string& text) { said = text; }
    // Loads a scene from inside a click, as a menu button does.
    void load(const std::string& scene) { engine::SceneManager::get().loadScene(scene); }
    const engine::MethodTable& methods() const override {
        static const engine::MethodTable table{
            &Component::methods(),
            {engine::MethodTable::method<Probe>("onClickHint", &Probe::onClickHint),
             engine::MethodTable::method<Probe>("say", &Probe::say),
             engine::MethodTable::method<Probe>("load", &Probe::load)}};
        return table;
    }
};

} // namespace restest
