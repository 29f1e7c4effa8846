// ComponentRegistry: the process-wide table of component classes, with the built-in UI classes.
#include "engine/resources/ComponentRegistry.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/ContentSizeFitter.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/platform/AudioSource.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RawImage.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace engine {

namespace {

// Maps class names to factories in one table shared by the whole process. The first use of table()
// fills in the built-in classes, and later calls to add() extend it. add(), create(), has() and
// names() take the table's mutex for their lookups. The stored type tells a repeated registration
// from a clash between two classes.
struct Entry {
    std::type_index type;
    ComponentRegistry::Factory factory;
};

struct Table {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};

// Takes no lock: it runs only while table() initialises its statics, when no caller has the table
// yet.
template <class T> void addBuiltin(Table& t) {
    t.entries.emplace(T::kClassName,
                      Entry{typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); }});
}

void addBuiltins(Table& t) {
    addBuiltin<Image>(t);
    addBuiltin<RawImage>(t);
    addBuiltin<Text>(t);
    addBuiltin<Button>(t);
    addBuiltin<CanvasGroup>(t);
    addBuiltin<RectMask2D>(t);
    addBuiltin<ScrollRect>(t);
    addBuiltin<HorizontalLayoutGroup>(t);
    addBuiltin<VerticalLayoutGroup>(t);
    addBuiltin<GridLayoutGroup>(t);
    addBuiltin<ContentSizeFitter>(t);
    addBuiltin<AudioSource>(t);
}

Table& table() {
    static Table t;
    // Function statics are initialised once, in order, and other threads wait for that. The
    // built-ins are therefore in place before add() can see the table, and a game class cannot
    // take the name "first".
    static const bool builtins = (addBuiltins(t), true);
    (void)builtins;
    return t;
}

} // namespace

bool ComponentRegistry::add(std::string_view className, std::type_index type, Factory factory) {
    if (className.empty()) {
        Log::error("ComponentRegistry: a component class needs a non-empty kClassName");
        return false;
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // std::less<> lets the map compare a string_view directly, without building a std::string.
    auto it = t.entries.find(className);
    if (it != t.entries.end()) {
        // The entry already stored stays, with its own factory; the one passed in is dropped.
        if (it->second.type == type)
            return true;
        Log::error("ComponentRegistry: the class name '" + std::string(className) +
                   "' is already taken by another class; the second one is not registered");
        return false;
    }
    t.entries.emplace(std::string(className), Entry{type, factory});
    return true;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view className) {
    // The factory is copied out and called after the lock is released. A component constructor
    // that used the registry would otherwise lock the same non-recursive mutex twice on one
    // thread.
    Factory factory = nullptr;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.entries.find(className);
        if (it == t.entries.end())
            return nullptr;
        factory = it->second.factory;
    }
    return factory();
}

bool ComponentRegistry::has(std::string_view className) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.entries.find(className) != t.entries.end();
}

std::vector<std::string> ComponentRegistry::names() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // The names are copied, so the caller can walk the list without holding the lock. Their order
    // is the map's.
    std::vector<std::string> out;
    for (auto& [name, entry] : t.entries)
        out.push_back(name);
    return out;
}

} // namespace engine
