// genius_pictures: draws the picture of every picture level on its board, as written in
// assets/LevelData, and saves "GeniusImages/{n}-2" (the whole board: free cells washed out so
// that placed pieces stand out, filled cells in full colour, missing cells transparent) and
// "GeniusImages/{n}-1" (the same picture cut into board cells, each cell with a light rim so
// that piece boundaries stay visible) with its sheet description, which lists the cells ten per
// board row, the ones past the board's columns blank.
// Each level is drawn at the pixel size the largest phone shows its board at, so that no phone
// magnifies a picture's pixels: a board cell is as many pixels wide as it covers on that screen.
//   genius_pictures [--out <assets folder>] [--only <n>]
#include "art/Canvas.hpp"
#include "art/GeniusThemes.hpp"
#include "art/IndexedPng.hpp"
#include "art/Palette.hpp"
#include "art/Pictures.hpp"
#include "board/BoardGrid.hpp"
#include "engine/core/Screen.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The largest phone the pictures are drawn for, in portrait: its width decides how many pixels a
// design unit covers, its shape (over twice as tall as wide) gives boards their largest scale.
constexpr int kLargestPhoneWidth = 1440, kLargestPhoneHeight = 3200;

// A board cell in picture pixels: the cell's size in design units (70 x 71 at scale 1) times the
// level's cell scale on the largest phone times that phone's pixels per unit, rounded up so that
// the screen never shows more pixels than the picture has.
struct CellPixels {
    int width = 0, height = 0;
    double density = 1; // picture pixels per cell unit across
};

CellPixels cellPixels(int rows, int cols) {
    const double scale = BoardGrid::scaleFor(
        rows, cols, static_cast<float>(kLargestPhoneHeight) / static_cast<float>(kLargestPhoneWidth));
    const double pixelsPerUnit = scale * kLargestPhoneWidth / engine::kDesignWidth;
    // A hair below whole numbers stays there: 10/7 of a cell is 192 pixels, not 193.
    auto up = [](double v) { return static_cast<int>(std::ceil(v - 1e-3)); };
    CellPixels cell{up(Common::TILE_WIDTH * pixelsPerUnit), up(Common::TILE_HEIGHT * pixelsPerUnit), 1};
    cell.density = cell.width / static_cast<double>(Common::TILE_WIDTH);
    return cell;
}

// Saved as an indexed PNG, a byte a pixel with the area colours exact (Palette), packed small
// (IndexedPng): the download stays small at a phone's resolution.
bool savePng(const Canvas& canvas, const std::filesystem::path& path) {
    return IndexedPng::save(Palette::reduce(canvas.rgba8(), canvas.width(), canvas.height()), path.string());
}

bool drawLevel(int level, const GeniusTheme& theme, const MapMatrix& map,
               const std::filesystem::path& folder) {
    const int rows = static_cast<int>(map.size()), cols = static_cast<int>(map[0].size());
    if (cols > Common::GENIUS_SHEET_COLUMNS) {
        std::fprintf(stderr, "level index %d is %d columns wide; a picture sheet holds %d per row\n", level,
                     cols, Common::GENIUS_SHEET_COLUMNS);
        return false;
    }
    const CellPixels cell = cellPixels(rows, cols);
    // The board's cell lines are a unit wide and a sheet cell's rim two units, whatever the
    // pixel size.
    const int line = std::max(1, static_cast<int>(std::lround(cell.density)));
    const int rimWidth = std::max(2, static_cast<int>(std::lround(2 * cell.density)));
    Canvas picture(cols * cell.width, rows * cell.height, theme.silhouette != "rectangle");
    if (!Pictures::draw(theme.name, picture)) {
        std::fprintf(stderr, "no picture named %s\n", theme.name.c_str());
        return false;
    }

    const Rgba wash = hex(0xFAF4E8);
    Canvas board(picture.width(), picture.height(), false);
    // The sheet holds the board's own columns; its description makes the list ten to a row.
    Canvas sheet(cols * cell.width, rows * cell.height, false);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int r = y / cell.height, c = x / cell.width;
            const int value = map[r][c];
            if (value == 0)
                continue;
            const Rgba full = picture.pixel(x, y);
            const int cx = x % cell.width, cy = y % cell.height;
            const bool edge = cx < line || cy < line;
            Rgba shown = value == 2 ? full : mix(full, wash, 0.55f);
            if (edge)
                shown = mix(shown, hex(0xFFFFFF), 0.5f);
            board.setPixel(x, y, shown);
            const int rim = std::min(std::min(cx, cell.width - 1 - cx), std::min(cy, cell.height - 1 - cy));
            sheet.setPixel(x, y, rim < rimWidth ? mix(full, hex(0xFFFFFF), 0.4f) : full);
        }

    const std::string n = std::to_string(level + 1);
    if (!savePng(board, folder / (n + "-2.png")) || !savePng(sheet, folder / (n + "-1.png"))) {
        std::fprintf(stderr, "could not write the pictures of level %s\n", n.c_str());
        return false;
    }
    std::ofstream description(folder / (n + "-1.sheet.json"));
    description << "{\"columns\": " << cols << ", \"rows\": " << rows
                << ", \"stride\": " << Common::GENIUS_SHEET_COLUMNS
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
