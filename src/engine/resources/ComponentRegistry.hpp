// ComponentRegistry: makes components by class name, for scene and template files.
#pragma once

#include "engine/core/Component.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// The UI classes are registered from the start; the game registers its own classes before it
// loads its first scene:
//   ComponentRegistry::add<GameCtrl>();
// A class is known by its kClassName. Registering the same class again does nothing; a second
// class under a name already taken is refused with a log line, since files could not tell the
// two apart.
class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();

    template <class T> static bool add() {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        return add(T::kClassName, typeid(T),
                   [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    static bool add(std::string_view className, std::type_index type, Factory factory);

    // A fresh component of the class, or null when no class has that name.
    static std::unique_ptr<Component> create(std::string_view className);
    static bool has(std::string_view className);
    // Every registered name, sorted (for messages and tools).
    static std::vector<std::string> names();
};

} // namespace engine
