// GeniusThemes: the list, small bold subjects first because the first picture boards are small.
#include "art/GeniusThemes.hpp"

#include "progress/Common.hpp"

#include <algorithm>

// Holds the fixed list of pictures with their board outlines, and derives the sorted level indexes
// they belong to. The two lists match by position alone, so inserting or moving a theme changes
// the picture of the levels after it. The theme list is built once and returned by reference,
// while levels() builds a new vector on each call.
const std::vector<GeniusTheme>& GeniusThemes::all() {
    static const std::vector<GeniusTheme> themes = {
        {"sunset", "rectangle"},    {"apple", "circle"},       {"balloon", "rounded"},
        {"heart", "heart"},         {"fish", "rectangle"},     {"sailboat", "rectangle"},
        {"mushroom", "rectangle"},  {"house", "house"},        {"lighthouse", "rectangle"},
        {"cat", "catHead"},         {"rocket", "rectangle"},   {"flowerpot", "rectangle"},
        {"icecream", "rectangle"},  {"snowman", "rectangle"},  {"cactus", "rectangle"},
        {"owl", "rounded"},         {"umbrella", "rectangle"}, {"kite", "diamond"},
        {"cupcake", "rectangle"},   {"whale", "rectangle"},    {"mountains", "rectangle"},
        {"fox", "catHead"},         {"night", "rounded"},      {"tree", "rectangle"},
        {"butterfly", "rectangle"}, {"turtle", "rectangle"},   {"teapot", "rectangle"},
        {"strawberry", "rounded"},  {"castle", "rectangle"},
    };
    return themes;
}

std::vector<int> GeniusThemes::levels() {
    std::vector<int> levels(Common::GENIUS_LEVEL_ARRAY.begin(), Common::GENIUS_LEVEL_ARRAY.end());
    std::sort(levels.begin(), levels.end());
    // unique() drops only equal neighbours, so the sort must come first: 7, 3, 7 ends as 3, 7.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}
