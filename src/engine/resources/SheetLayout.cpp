// SheetLayout: grid and explicit-rectangle sheet descriptions, put into reading order.
#include "engine/resources/SheetLayout.hpp"

#include "engine/resources/JsonValues.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

namespace {

// Turns a sheet description into a list of sprite rectangles in reading order, each one's place in
// the list being its sprite number. The entry point checks the description's keys first and then
// hands over to one of two helpers, equal cells or listed rectangles, which rely on those checks.
// A helper returns either the whole list or nullopt with the reason in `why`; nothing partial
// comes out, and `why` is left alone on success. An empty list is a success too, from a count of 0
// or an empty "rects".
std::optional<std::vector<Rect>> grid(const nlohmann::json& d, int w, int h, std::string& why) {
    int columns = 0, rows = 0;
    if (auto e = json_values::readInt(d["columns"], columns); !e.empty()) {
        why = "\"columns\": " + e;
        return std::nullopt;
    }
    if (auto e = json_values::readInt(d["rows"], rows); !e.empty()) {
        why = "\"rows\": " + e;
        return std::nullopt;
    }
    if (columns <= 0 || rows <= 0) {
        why = "\"columns\" and \"rows\" must be positive";
        return std::nullopt;
    }
    // Keeps the whole-number division below from giving cells of zero width or height, which would
    // look like blanks.
    if (columns > w || rows > h) {
        why = "more cells than the " + std::to_string(w) + "x" + std::to_string(h) + " image has pixels";
        return std::nullopt;
    }
    // Without "stride" a row has just the image's cells, so no index reaches the blank branch.
    int stride = columns;
    if (d.contains("stride")) {
        if (auto e = json_values::readInt(d["stride"], stride); !e.empty()) {
            why = "\"stride\": " + e;
            return std::nullopt;
        }
        if (stride < columns || stride > w) {
            why =
                "\"stride\" must be between columns (" + std::to_string(columns) + ") and the image's width";
            return std::nullopt;
        }
    }
    int count = stride * rows;
    if (d.contains("count")) {
        if (auto e = json_values::readInt(d["count"], count); !e.empty()) {
            why = "\"count\": " + e;
            return std::nullopt;
        }
        if (count < 0 || count > stride * rows) {
            why = "\"count\" must be between 0 and stride x rows (" + std::to_string(stride * rows) + ")";
            return std::nullopt;
        }
    }
    // Cells are whole pixels; an image that does not divide evenly loses its last pixels.
    const int cw = w / columns, ch = h / rows;
    std::vector<Rect> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The index runs over stride, not columns, so blanks use up sprite numbers. With 5 columns
        // and stride 10, sprite 7 is column 7 of row 0, a blank, and sprite 12 is column 2 of row
        // 1, a real cell.
        int col = i % stride, row = i / stride;
        if (col >= columns)
            out.push_back(Rect{}); // a blank: past the cells the image holds
        else
            out.push_back({static_cast<float>(col * cw), static_cast<float>(row * ch), static_cast<float>(cw),
                           static_cast<float>(ch)});
    }
    return out;
}

// Validates every rectangle in file order, stopping at the first bad one, and only then reorders
// them, so the index in a message is the position in the file.
std::optional<std::vector<Rect>> explicitRects(const nlohmann::json& list, int w, int h, std::string& why) {
    if (!list.is_array()) {
        why = "\"rects\": expected an array of [x, y, w, h]";
        return std::nullopt;
    }
    std::vector<Rect> rects;
    for (size_t i = 0; i < list.size(); ++i) {
        int v[4];
        const auto& r = list[i];
        bool ok = r.is_array() && r.size() == 4;
        // Stops at the first value that fails; `v` is read further down only when all four were
        // filled.
        for (size_t k = 0; ok && k < 4; ++k)
            ok = json_values::readInt(r[k], v[k]).empty();
        if (!ok) {
            why = "\"rects\"[" + std::to_string(i) + "]: expected [x, y, w, h] in whole pixels, got " +
                  json_values::describe(r);
            return std::nullopt;
        }
        if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > w || v[1] + v[3] > h) {
            why = "\"rects\"[" + std::to_string(i) + "] does not lie inside the " + std::to_string(w) + "x" +
                  std::to_string(h) + " image";
            return std::nullopt;
        }
        rects.push_back({float(v[0]), float(v[1]), float(v[2]), float(v[3])});
    }
    // Reading order: take the topmost remaining rectangle as the start of a row, gather every
    // rectangle whose centre lies within that rectangle's height, sort the row left to right.
    std::stable_sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.y < b.y; });
    std::vector<Rect> out;
    out.reserve(rects.size());
    std::vector<bool> taken(rects.size(), false);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (taken[i])
            continue;
        const Rect head = rects[i]; // its own centre is inside its height, so it joins its row
        std::vector<Rect> row;
        // Starting at i is enough, since all earlier rectangles are already taken. The test is
        // against the head alone, so a row cannot creep downwards: with a head at y 0 and height
        // 20, a rectangle at y 8 and height 20 has its centre at 18 and joins, while one at y 12
        // has it at 22 and waits for a later row.
        for (size_t k = i; k < rects.size(); ++k) {
            float centre = rects[k].y + rects[k].height * 0.5f;
            if (!taken[k] && centre >= head.y && centre < head.y + head.height) {
                taken[k] = true;
                row.push_back(rects[k]);
            }
        }
        // Rectangles with the same x keep their top-to-bottom order, because the sort is stable.
        std::stable_sort(row.begin(), row.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::optional<std::vector<Rect>> SheetLayout::parse(const nlohmann::json& d, int w, int h, std::string& why) {
    if (!d.is_object()) {
        why = "expected an object with \"columns\"/\"rows\" or \"rects\"";
        return std::nullopt;
    }
    // An unknown key is an error, so a misspelt optional key such as "strid" is reported instead
    // of quietly falling back to the default.
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& k = it.key();
        if (k != "columns" && k != "rows" && k != "stride" && k != "count" && k != "rects") {
            why = "unknown key \"" + k + "\"";
            return std::nullopt;
        }
    }
    if (d.contains("rects")) {
        if (d.contains("columns") || d.contains("rows") || d.contains("stride") || d.contains("count")) {
            why = "give either \"rects\" or \"columns\"/\"rows\", not both";
            return std::nullopt;
        }
        return explicitRects(d["rects"], w, h, why);
    }
    // Both keys must be present before the grid helper runs: it indexes them on a const object,
    // where nlohmann's operator[] may not be used with a missing key.
    if (!d.contains("columns") || !d.contains("rows")) {
        why = "expected \"columns\" and \"rows\", or \"rects\"";
        return std::nullopt;
    }
    return grid(d, w, h, why);
}

} // namespace engine
