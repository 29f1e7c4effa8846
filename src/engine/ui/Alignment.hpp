// Alignment: the nine anchor points of a rectangle, shared by text and layout groups.
#pragma once

#include "engine/core/Types.hpp"

#include <optional>
#include <string_view>

namespace engine {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// Where the alignment sits inside a rectangle: x 0 left .. 1 right, y 0 bottom .. 1 top.
Vec2 alignmentFraction(Alignment a);
// Scene files name alignments as written above ("MiddleCenter").
std::string_view alignmentName(Alignment a);
std::optional<Alignment> parseAlignment(std::string_view name);

} // namespace engine
