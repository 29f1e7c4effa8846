// GeniusThemes: the picture of each picture level and the outline of its board, in the order of
// the picture levels (the n-th smallest index of Common::GENIUS_LEVEL_ARRAY takes theme n).
#pragma once

#include <string>
#include <vector>

struct GeniusTheme {
    std::string name;       // the picture, drawn by Pictures::draw
    std::string silhouette; // the board's outline (Silhouette)
};

class GeniusThemes {
public:
    GeniusThemes() = delete;

    static const std::vector<GeniusTheme>& all();
    // The distinct picture-level indexes, ascending; all()[k] belongs to levels()[k].
    static std::vector<int> levels();
};
