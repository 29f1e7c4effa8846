// Pictures: the scenes of the picture levels, each drawn in code on a Canvas.
#pragma once

#include "art/Canvas.hpp"

#include <string>
#include <string_view>
#include <vector>

class Pictures {
public:
    Pictures() = delete;

    static const std::vector<std::string>& names();
    // Draws picture `name` over the whole canvas; false for an unknown name.
    static bool draw(std::string_view name, Canvas& canvas);
};
