// Small value types shared by the whole platform layer: colours, rectangles and weak handles.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    static Color rgba8(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    bool operator==(const Color&) const = default;
};

// An axis-aligned rectangle: x, y is the lower left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Objects that others observe without owning carry a life token; a Weak<T> made from it
// tells whether the object is still there.
using LifeToken = std::shared_ptr<const char>;

inline LifeToken makeLifeToken() {
    return std::make_shared<const char>('\0');
}

template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* object) : object_(object), life_(object ? object->lifeToken() : LifeToken{}) {}

    T* get() const { return life_.expired() ? nullptr : object_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return life_.expired(); }
    bool operator==(const Weak& other) const { return get() == other.get(); }

private:
    T* object_ = nullptr;
    std::weak_ptr<const char> life_;
};

} // namespace engine
