// SheetLayout: where the sprites of a sliced picture sheet lie, from the sheet's description file.
#pragma once

#include "engine/core/Types.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

// A sheet "GeniusImages/3-1" is an image plus a description "GeniusImages/3-1.sheet.json" beside
// it, in one of two forms:
//   { "columns": 10, "rows": 5, "count": 43 }   equal cells; count (default columns x rows) cells
//                                               are taken row by row from the top left
//   { "columns": 5, "rows": 5, "stride": 10 }   the same, with `stride` sprites to a row: the
//                                               image's cells, then blanks (a board narrower
//                                               than the ten cells a row of its list holds needs
//                                               no empty pixels); count defaults to stride x rows
//   { "rects": [ [x, y, w, h], ... ] }           explicit rectangles in image pixels, y from the top
// Either way the sprites come in reading order: rows from the top, each row left to right. For
// explicit rectangles a rectangle belongs to the row of the first rectangle above it whose height
// its centre falls within, so slightly uneven rows still read as rows.
class SheetLayout {
public:
    // The rectangles (texture pixels, y from the top), or nullopt and the reason. A blank is an
    // empty rectangle (no width, no height).
    static std::optional<std::vector<Rect>> parse(const nlohmann::json& description, int imageWidth,
                                                  int imageHeight, std::string& why);
};

} // namespace engine
