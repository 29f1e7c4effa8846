// fuzz_levels: the level reader on any bytes. An input is a map text and a pieces document, apart
// at the first line that holds only "%%" (without one, the whole input is both); every level
// index either reads whole or is refused with a reason, and a level that reads keeps its promises.
#include "progress/LevelParser.hpp"
#include "progress/PieceShape.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\n%%\n");
    const std::string_view map = cut == std::string_view::npos ? input : input.substr(0, cut);
    const std::string_view pieces = cut == std::string_view::npos ? input : input.substr(cut + 4);
    const std::string trimmed = LevelParser::trim(pieces);
    const nlohmann::json document = nlohmann::json::parse(trimmed, nullptr, false);

    for (int level = -1; level < 6; ++level) {
        std::string why;
        if (auto matrix = LevelParser::parseMap(LevelParser::trim(map), level, &why)) {
            check(!matrix->empty() && matrix->size() <= size_t(LevelParser::kMaxBoardSide));
            for (const auto& row : *matrix) {
                check(row.size() == (*matrix)[0].size() && !row.empty());
                for (int cell : row)
                    check(cell >= 0 && cell <= 2);
            }
        } else {
            check(!why.empty());
        }
        why.clear();
        if (auto tiles = LevelParser::parseTiles(document, level, &why)) {
            // Every tile of every piece that reads lies on the largest board at its solution.
            for (const TileDataItem& t : *tiles) {
                check(PieceShape::isValid(t.str));
                for (const LayoutCell& tile : PieceShape(t.str).tiles()) {
                    const std::int64_t r = std::int64_t{t.row} + tile.row, c = std::int64_t{t.col} + tile.col;
                    check(r >= 0 && c >= 0 && r < LevelParser::kMaxBoardSide &&
                          c < LevelParser::kMaxBoardSide);
                }
            }
        } else {
            check(!why.empty());
        }
    }
    return 0;
}
