// JsonValues: reading the plain values of scene files (numbers, vectors, colours) with the reason
// when a value has the wrong shape.
#pragma once

#include "engine/core/Types.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine::json_values {

// Each reader returns an empty text on success (and sets `out`), or what was wrong.
std::string readBool(const nlohmann::json& j, bool& out);
std::string readInt(const nlohmann::json& j, int& out);
std::string readFloat(const nlohmann::json& j, float& out);
std::string readString(const nlohmann::json& j, std::string& out);
// [x, y]
std::string readVec2(const nlohmann::json& j, Vec2& out);
// [x, y, z], or [x, y] with z = 0
std::string readVec3(const nlohmann::json& j, Vec3& out);
// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with channels in 0..1
std::string readColor(const nlohmann::json& j, Color& out);

// A short description of a value for messages: `string "abc"`, `number 3`, `object`.
std::string describe(const nlohmann::json& j);

} // namespace engine::json_values
