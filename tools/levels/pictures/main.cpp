// genius_pictures: draws the picture of every picture level on its board, as written in
// assets/LevelData, and saves "GeniusImages/{n}-2" (the whole board: free cells washed out so
// that placed pieces stand out, filled cells in full colour, missing cells transparent) and
// "GeniusImages/{n}-1" (the same picture cut into board cells, ten per board row, each cell with
// a light rim so that piece boundaries stay visible) with its sheet description.
//   genius_pictures [--out <assets folder>] [--only <n>]
#include "art/Canvas.hpp"
#include "art/GeniusThemes.hpp"
#include "art/Pictures.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Both sizes serve as multipliers for canvas widths and heights and as divisors when a pixel is
// traced back to its cell, so the picture, the board and the sheet stay aligned only while they
// share these two values.
constexpr int kCellWidth = 70; // a board cell at scale 1 is 70 x 71 units: one pixel a unit
constexpr int kCellHeight = 71;

bool savePng(const Canvas& canvas, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes = canvas.rgba8();
    // The surface borrows the pixels in bytes instead of copying them, so the vector has to live
    // until SDL_FreeSurface. The pitch is four bytes a pixel with no padding between rows.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), canvas.width(), canvas.height(),
                                                              32, canvas.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return false;
    const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

// The map needs at least one row, since the width is read from map[0]. Each failure prints its
// reason and returns false, and main counts it.
bool drawLevel(int level, const GeniusTheme& theme, const MapMatrix& map,
               const std::filesystem::path& folder) {
    const int rows = static_cast<int>(map.size()), cols = static_cast<int>(map[0].size());
    // The sheet is exactly GENIUS_SHEET_COLUMNS cells wide and cells keep their board column in
    // it, so a wider board would have no place for its last columns.
    if (cols > Common::GENIUS_SHEET_COLUMNS) {
        std::fprintf(stderr, "level index %d is %d columns wide; a picture sheet holds %d per row\n", level,
                     cols, Common::GENIUS_SHEET_COLUMNS);
        return false;
    }
    Canvas picture(cols * kCellWidth, rows * kCellHeight, theme.silhouette != "rectangle");
    if (!Pictures::draw(theme.name, picture)) {
        std::fprintf(stderr, "no picture named %s\n", theme.name.c_str());
        return false;
    }

    const Rgba wash = hex(0xFAF4E8);
    Canvas board(picture.width(), picture.height(), false);
    Canvas sheet(Common::GENIUS_SHEET_COLUMNS * kCellWidth, rows * kCellHeight, false);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Pixel (150, 80) belongs to row 80 / 71 = 1 and column 150 / 70 = 2, and lies at (10,
            // 9) inside that cell.
            const int r = y / kCellHeight, c = x / kCellWidth;
            const int value = map[r][c];
            // A missing cell is skipped before either canvas is touched, so it stays blank on the
            // board and in the sheet.
            if (value == 0)
                continue;
            const Rgba full = picture.pixel(x, y);
            const int cx = x % kCellWidth, cy = y % kCellHeight;
            // Only the left column and top row of a cell count as its edge, so two neighbours
            // share one light line instead of drawing two side by side.
            const bool edge = cx == 0 || cy == 0;
            Rgba shown = value == 2 ? full : mix(full, wash, 0.55f);
            if (edge)
                shown = mix(shown, hex(0xFFFFFF), 0.5f);
            board.setPixel(x, y, shown);
            // This is the distance to the nearest side of the cell. At cx 68 it is at most 69 - 68
            // = 1, which is rim; at cx 2, cy 30 it is 2, which is full colour. The sheet mixes
            // from full, not shown, so pieces never carry the wash of the board.
            const int rim = std::min(std::min(cx, kCellWidth - 1 - cx), std::min(cy, kCellHeight - 1 - cy));
            sheet.setPixel(x, y, rim < 2 ? mix(full, hex(0xFFFFFF), 0.4f) : full);
        }

    // Level indices start at 0 and file names at 1: index 0 writes 1-2.png and 1-1.png.
    const std::string n = std::to_string(level + 1);
    if (!savePng(board, folder / (n + "-2.png")) || !savePng(sheet, folder / (n + "-1.png"))) {
        std::fprintf(stderr, "could not write the pictures of level %s: %s\n", n.c_str(), SDL_GetError());
        return false;
    }
    std::ofstream description(folder / (n + "-1.sheet.json"));
    // The count covers every slot of the grid, including those to the right of a narrower board:
    // with ten columns, 8 rows give 80.
    description << "{\"columns\": " << Common::GENIUS_SHEET_COLUMNS << ", \"rows\": " << rows
                << ", \"count\": " << Common::GENIUS_SHEET_COLUMNS * rows << "}\n";
    return static_cast<bool>(description);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = std::filesystem::path(GAME_SOURCE_DIR) / "assets";
    // Holds a level number as the file names count it; zero or less draws every level.
    int only = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: genius_pictures [--out <assets folder>] [--only <level number>]\n");
            return 2;
        }
    }

    engine::Resources::setRoot(out.string());
    GameDataManager reader;
    reader.loadGameLevelData();
    Common::gameStage = GameStage::eEasy;

    const std::filesystem::path folder = out / "GeniusImages";
    std::filesystem::create_directories(folder);
    const std::vector<int> levels = GeniusThemes::levels();
    int failures = 0;
    // Levels and themes are paired by position, so the order of the two lists matters. The loop
    // ends with the shorter one.
    for (size_t k = 0; k < levels.size() && k < GeniusThemes::all().size(); ++k) {
        if (only > 0 && levels[k] + 1 != only)
            continue;
        const auto map = reader.getMapByLevel(levels[k]);
        // A level without a map counts as a failure too, and the remaining levels are still drawn;
        // the exit code tells of failures only at the end.
        if (!map || !drawLevel(levels[k], GeniusThemes::all()[k], *map, folder))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
