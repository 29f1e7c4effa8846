// LevelParser: the map-text and pieces-document readers behind GameDataManager's level data.
#include "progress/LevelParser.hpp"

#include "progress/PieceShape.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace {

bool isCell(char ch) {
    return ch == '0' || ch == '1' || ch == '2';
}

// Lets callers pass a null `why` when they do not want the reason.
void setWhy(std::string* why, std::string text) {
    if (why)
        *why = std::move(text);
}

// Whether every tile of a piece whose shape has been checked lies within the largest board at the
// piece's solution. The sums are done wide, so no row or column from the file can overflow them.
bool liesOnABoard(const TileDataItem& item) {
    // The tile positions are offsets from the piece's own row and column. The shape is built from
    // item.str here, so parseTiles calls this only after PieceShape::isValid has accepted that
    // text.
    for (const LayoutCell& tile : PieceShape(item.str).tiles()) {
        // A row of 2147483647 plus an offset of 1 would overflow 32 bits; in 64 bits it is simply
        // a large number that the range test refuses.
        const std::int64_t r = std::int64_t{item.row} + tile.row, c = std::int64_t{item.col} + tile.col;
        if (r < 0 || c < 0 || r >= LevelParser::kMaxBoardSide || c >= LevelParser::kMaxBoardSide)
            return false;
    }
    return true;
}

} // namespace

std::string LevelParser::marker(int level) {
    // Level index 7 gives "---lv7---".
    return "---lv" + std::to_string(level) + "---";
}

std::string LevelParser::trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // Cannot fail at this point, because a character other than white space was found above; for a
    // single such character, first and last are equal and the length is 1.
    const size_t last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

std::optional<MapMatrix> LevelParser::parseMap(std::string_view text, int level, std::string* why) {
    // The largest int is refused along with the negatives because the closing marker needs level +
    // 1, which would overflow.
    if (level < 0 || level == std::numeric_limits<int>::max()) {
        setWhy(why, "level index " + std::to_string(level) + " is out of range");
        return std::nullopt;
    }
    const std::string open = marker(level);
    const std::string close = marker(level + 1);
    const size_t a = text.find(open);
    if (a == std::string_view::npos) {
        setWhy(why, "no marker " + open);
        return std::nullopt;
    }
    // The block runs from just behind its marker to the next index's marker. Whole markers are
    // searched for, closing dashes included, so ---lv1--- is never found inside ---lv10---.
    const size_t begin = a + open.size();
    // Searching from `begin` accepts only a closing marker that follows the opening one. The last
    // level needs one too: with indexes 0 to 89, the text must still end with ---lv90---.
    const size_t b = text.find(close, begin);
    if (b == std::string_view::npos) {
        setWhy(why, "no marker " + close + " after " + open);
        return std::nullopt;
    }
    const std::string_view block = text.substr(begin, b - begin);

    // Only the digits 0 to 2 and commas carry meaning in a block; line breaks, spaces and other
    // characters are passed over in every step below.
    const size_t firstCell = block.find_first_of("012");
    if (firstCell == std::string_view::npos) {
        setWhy(why, "the block of " + open + " has no cell");
        return std::nullopt;
    }
    const size_t firstComma = block.find(',', firstCell);
    if (firstComma == std::string_view::npos) {
        setWhy(why, "the first row of " + open + " does not end with ','");
        return std::nullopt;
    }
    // The first row sets the width for the whole board. In "012,110," it has three cells, so the
    // width is 3; two commas make two rows, and the six cells match 2 * 3. The last row needs its
    // comma as well.
    size_t width = 0;
    for (size_t i = firstCell; i < firstComma; ++i)
        width += isCell(block[i]) ? 1 : 0;

    size_t rows = 0, cells = 0;
    for (char ch : block) {
        rows += ch == ',' ? 1 : 0;
        cells += isCell(ch) ? 1 : 0;
    }
    // The rows wrap every `width` cells and the commas only count them, so the cells must fill
    // the matrix exactly: more would run past its last row, fewer would leave a row short.
    if (cells != rows * width) {
        setWhy(why, "the block of " + open + " has " + std::to_string(cells) + " cells for " +
                        std::to_string(rows) + " rows of width " + std::to_string(width));
        return std::nullopt;
    }

    // Checked before the matrix is allocated, so the size of the allocation is bounded by
    // kMaxBoardSide and not by the file.
    if (rows > kMaxBoardSide || width > kMaxBoardSide) {
        setWhy(why, "the block of " + open + " has " + std::to_string(rows) + " rows of width " +
                        std::to_string(width) + "; a board has at most " + std::to_string(kMaxBoardSide));
        return std::nullopt;
    }
    MapMatrix matrix(rows, std::vector<int>(width, 0));
    size_t row = 0, col = 0;
    for (char ch : block) {
        if (!isCell(ch))
            continue;
        // The wrap waits until another cell arrives. After the sixth cell of a 2 by 3 board, `col`
        // stays at 3 and `row` at 1, so `row` never steps past the last row.
        if (col == width) {
            col = 0;
            ++row;
        }
        matrix[row][col] = ch - '0';
        ++col;
    }
    return matrix;
}

std::optional<std::vector<TileDataItem>> LevelParser::parseTiles(const nlohmann::json& document, int level,
                                                                 std::string* why) {
    // Also catches the null document that getTilesByLevel passes when its text does not parse.
    if (!document.is_array()) {
        setWhy(why, "the pieces document is not an array");
        return std::nullopt;
    }
    if (level < 0 || static_cast<size_t>(level) >= document.size()) {
        setWhy(why, "level index " + std::to_string(level) + " is past the pieces array of " +
                        std::to_string(document.size()) + " levels");
        return std::nullopt;
    }
    const nlohmann::json& pieces = document[static_cast<size_t>(level)];
    if (!pieces.is_array()) {
        setWhy(why, "the pieces of level index " + std::to_string(level) + " are not an array");
        return std::nullopt;
    }
    // Returns false for a missing name, for a number with a fraction part such as 1.0, and for one
    // outside 32 bits; `out` is written only on success.
    auto readInt = [](const nlohmann::json& piece, const char* name, std::int32_t& out) {
        auto it = piece.find(name);
        if (it == piece.end() || !it->is_number_integer())
            return false;
        // The library keeps non-negative integers from a parsed text as unsigned. They are
        // compared in that type, because a value above the signed 64-bit range would turn negative
        // if it were read as int64.
        if (it->is_number_unsigned()) {
            const auto v = it->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return false;
            out = static_cast<std::int32_t>(v);
            return true;
        }
        const auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    };

    // One bad piece rejects the whole level, so a caller never gets a partial list. An empty
    // pieces array skips the loop and returns an empty list.
    std::vector<TileDataItem> items;
    items.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const nlohmann::json& piece = pieces[i];
        const std::string where = "piece " + std::to_string(i) + " of level index " + std::to_string(level);
        if (!piece.is_object()) {
            setWhy(why, where + " is not an object");
            return std::nullopt;
        }
        TileDataItem item;
        if (!readInt(piece, "r", item.row) || !readInt(piece, "c", item.col)) {
            setWhy(why, where + ": \"r\" and \"c\" must be 32-bit integers");
            return std::nullopt;
        }
        auto str = piece.find("str");
        if (str == piece.end() || !str->is_string()) {
            setWhy(why, where + ": \"str\" must be a string");
            return std::nullopt;
        }
        item.str = str->get<std::string>();
        std::string shapeWhy;
        // Must come before liesOnABoard, which builds a PieceShape from this text and relies on it
        // being valid.
        if (!PieceShape::isValid(item.str, &shapeWhy)) {
            setWhy(why, where + ": " + shapeWhy);
            return std::nullopt;
        }
        if (!liesOnABoard(item)) {
            setWhy(why, where + ": at row " + std::to_string(item.row) + ", column " +
                            std::to_string(item.col) + " a tile lies outside every board (0 to " +
                            std::to_string(kMaxBoardSide - 1) + ")");
            return std::nullopt;
        }
        items.push_back(std::move(item));
    }
    return items;
}
