// Random: the game's one shared random source, seedable for tests.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float value();
    static void seed(std::uint32_t seed);
    static std::mt19937& generator();
};

} // namespace engine
