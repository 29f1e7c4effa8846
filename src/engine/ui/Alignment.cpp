// Alignment: fractions and scene names of the nine anchor points.
#include "engine/ui/Alignment.hpp"

#include <array>

namespace engine {

namespace {
// Converts alignments to rectangle fractions and to and from names; the table must keep the enum's
// order, as both directions use the position as the value.
constexpr std::array<std::string_view, 9> kNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight",
};
} // namespace

Vec2 alignmentFraction(Alignment a) {
    int i = static_cast<int>(a);
    // Column and row come from the index: MiddleRight is 5, so x = 2 * 0.5 = 1 and y = 1 - 1 * 0.5
    // = 0.5.
    return {static_cast<float>(i % 3) * 0.5f, 1.f - static_cast<float>(i / 3) * 0.5f};
}

std::string_view alignmentName(Alignment a) {
    return kNames[static_cast<size_t>(a)];
}

std::optional<Alignment> parseAlignment(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<Alignment>(i);
    return std::nullopt;
}

} // namespace engine
