// Silhouette: the outlines boards are cut from (a heart, an arrow, a house, letters, a cat's
// head...), sampled at the centres of a grid of cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Silhouette {
public:
    Silhouette() = delete;

    // Every outline by name, in a fixed order.
    static const std::vector<std::string>& names();
    static bool exists(std::string_view name);
    // Whether the point (x, y) of the unit square (y down) lies inside outline `name`.
    static bool inside(std::string_view name, double x, double y);
    // The outline on a grid of `rows` x `cols` cells: true where a cell's centre is inside.
    static std::vector<std::vector<bool>> cells(std::string_view name, int rows, int cols);
};
