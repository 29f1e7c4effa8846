// Picture levels on the real renderer: a placed tile shows exactly its part of the board picture
// at every screen size, clear cells leave no dark rim on the board's outer edges, and placed
// tiles close up without seams.
#include "PictureLevel.hpp"
#include "SoftwareCanvas.hpp"

#include "board/GameCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "engine/backend/sdl/PngFile.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"
#include "screens/GameManager.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2;
using sdltest::Rgba;

constexpr int kLevel = 1; // a picture level
constexpr int kCellW = 70, kCellH = 71;
// Three rows of three cells; the last cell of the bottom row does not exist.
const std::vector<std::string> kMap = {"111", "111", "110"};

// Every cell its own colour, crossed by a light band and a dark band, so that a shift of a
// pixel either way shows.
Rgba cellPixel(int r, int c, int x, int y) {
    if (y >= 20 && y < 28)
        return {250, 240, 200, 255};
    if (x >= 40 && x < 46)
        return {20, 30, 40, 255};
    // The cells beside the missing one are about as light as the background, as picture cells
    // mostly are: a dark rim between them shows.
    if ((r == 2 && c == 1) || (r == 1 && c == 2))
        return {236, 238, 214, 255};
    return {60 + 60 * c, 50 + 50 * r, 160 - 40 * c, 255};
}

class BoardPixels : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        static int counter = 0;
        base_ = fs::temp_directory_path() /
                ("board-pixels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(base_ / "assets");
        const fs::path shipped = sdltest::assetsFolder();
        for (const char* dir : {"prefabs", "sprites", "materials", "fonts", "scenes", "sounds"})
            fs::create_directory_symlink(shipped / dir, base_ / "assets" / dir);
        writeLevels();
        writePictures();
        engine::Resources::setRoot((base_ / "assets").string());
    }
    void TearDown() override {
        canvas.reset();
        engine::Prefs::close();
        engine::Resources::setRoot(sdltest::assetsFolder());
        Common::isGeniusLevel = false;
        Common::gState = GameState::eReady;
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((base_ / "assets" / relative).parent_path());
        std::ofstream(base_ / "assets" / relative, std::ios::binary) << text;
    }
    void writeLevels() {
        std::string map;
        nlohmann::json tiles = nlohmann::json::array();
        for (int i = 0; i <= kLevel; ++i) {
            map += "---lv" + std::to_string(i) + "---\n";
            for (auto& row : kMap)
                map += row + ",\n";
            tiles.push_back({{{"r", 0}, {"c", 0}, {"str", "111"}},
                             {{"r", 1}, {"c", 0}, {"str", "111"}},
                             {{"r", 2}, {"c", 0}, {"str", "110"}}});
        }
        map += "---lv" + std::to_string(kLevel + 1) + "---\n";
        for (const char* mode : {"levelsmap", "hardlevelmap"})
            write(std::string("LevelData/") + mode + ".txt", map);
        for (const char* mode : {"tiles", "hardtiles"})
            write(std::string("LevelData/") + mode + ".json", tiles.dump());
    }
    // The board picture and its sheet hold the same pixels; missing cells are clear.
    void writePictures() {
        auto picture = [](int cols, int rows) {
            engine::Texture t;
            t.width = cols * kCellW, t.height = rows * kCellH;
            t.pixels.assign(static_cast<size_t>(t.width) * t.height * 4, 0);
            return t;
        };
        engine::Texture whole = picture(3, 3), sheet = picture(10, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                if (kMap[r][c] == '0')
                    continue;
                for (int y = 0; y < kCellH; ++y)
                    for (int x = 0; x < kCellW; ++x) {
                        const Rgba p = cellPixel(r, c, x, y);
                        for (engine::Texture* t : {&whole, &sheet}) {
                            auto* px = &t->pixels[((static_cast<size_t>(r) * kCellH + y) * t->width +
                                                   static_cast<size_t>(c) * kCellW + x) *
                                                  4];
                            px[0] = static_cast<uint8_t>(p.r), px[1] = static_cast<uint8_t>(p.g);
                            px[2] = static_cast<uint8_t>(p.b), px[3] = 255;
                        }
                    }
            }
        // Under the tiles, the picture's cell borders are white: a gap between two placed
        // tiles shows as a light seam.
        for (int y = 0; y < whole.height; ++y)
            for (int x : {kCellW - 1, kCellW, 2 * kCellW - 1, 2 * kCellW}) {
                auto* px = &whole.pixels[(static_cast<size_t>(y) * whole.width + x) * 4];
                if (px[3] != 0)
                    px[0] = px[1] = px[2] = 255;
            }
        const std::string n = std::to_string(kLevel + 1);
        fs::create_directories(base_ / "assets/GeniusImages");
        ASSERT_TRUE(engine::PngFile::save(whole, (base_ / ("assets/GeniusImages/" + n + "-2.png")).string()));
        ASSERT_TRUE(engine::PngFile::save(sheet, (base_ / ("assets/GeniusImages/" + n + "-1.png")).string()));
        write("GeniusImages/" + n + "-1.sheet.json", R"({"columns": 10, "rows": 3, "count": 30})");
    }

    void start() {
        auto [w, h] = GetParam();
        // The pixel format of a window, so that pictures are scaled with filtering as on screen.
        canvas = std::make_unique<sdltest::SoftwareCanvas>(w, h, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(sdltest::openLevel(*canvas, (base_ / "prefs.db").string(), kLevel));
        board = GameManager::instance()->gameCtrl();
        ASSERT_TRUE(Common::isGeniusLevel);
    }
    // Puts the pieces of the tray slots down at their solutions, as a finished drag does.
    void place(const std::vector<int>& resultRows) {
        for (Node* slot : board->_tileGroupArray)
            if (Node* group = slot->find("Group")) {
                auto* g = group->getComponent<TileGroupCtrl>();
                if (std::find(resultRows.begin(), resultRows.end(), g->resultRow) != resultRows.end())
                    board->putTilesGroupToMap(group, RowAndCol::make(g->resultRow, g->resultCol), false);
            }
        canvas->driver().step(3);
    }
    // The screen pixels of a board cell (x from the left, y from the bottom), inset by `inset`.
    struct Box {
        int x0, y0, x1, y1;
    };
    Box cellBox(int r, int c, int inset) const {
        const float k = engine::Screen::scaleFactor();
        const Vec2 centre = canvas->driver().screenPosition(board->playBoard) +
                            Vec2(board->_playBoardPos.x + board->_tileSize.width * static_cast<float>(c),
                                 board->_playBoardPos.y - board->_tileSize.height * static_cast<float>(r)) *
                                k;
        const float hw = board->_tileSize.width * k / 2.f, hh = board->_tileSize.height * k / 2.f;
        return {static_cast<int>(centre.x - hw) + inset, static_cast<int>(centre.y - hh) + inset,
                static_cast<int>(centre.x + hw) - inset, static_cast<int>(centre.y + hh) - inset};
    }
    std::vector<Rgba> grab(const Box& b) {
        canvas->draw();
        std::vector<Rgba> out;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                out.push_back(canvas->pixel(x, y));
        return out;
    }

    std::unique_ptr<sdltest::SoftwareCanvas> canvas;
    GameCtrl* board = nullptr;

private:
    fs::path base_;
};

TEST_P(BoardPixels, APlacedTileLandsExactlyOnItsPartOfThePicture) {
    start();
    // The top row's cells, well inside, where neither the board's edge nor a cell's border is.
    const int inset = static_cast<int>(board->_tileSize.width * engine::Screen::scaleFactor() * 0.1f) + 2;
    std::vector<Box> cells;
    std::vector<std::vector<Rgba>> picture, tiles;
    for (int c = 0; c < 3; ++c) {
        cells.push_back(cellBox(0, c, inset));
        picture.push_back(grab(cells.back()));
    }
    place({0});
    for (const Box& cell : cells)
        tiles.push_back(grab(cell));
    // Each tile and the picture are scaled and rounded to whole pixels on their own, so a tile's
    // pixel may blend what lies within a pixel of it in the picture; a shift of more than a pixel
    // leaves it outside.
    size_t off = 0, all = 0;
    for (size_t k = 0; k < cells.size(); ++k) {
        const int w = cells[k].x1 - cells[k].x0, h = cells[k].y1 - cells[k].y0;
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                const Rgba t = tiles[k][static_cast<size_t>(y * w + x)];
                Rgba lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Rgba p = picture[k][static_cast<size_t>((y + dy) * w + x + dx)];
                        lo = {std::min(lo.r, p.r), std::min(lo.g, p.g), std::min(lo.b, p.b), 0};
                        hi = {std::max(hi.r, p.r), std::max(hi.g, p.g), std::max(hi.b, p.b), 0};
                    }
                const int slack = 12;
                off += t.r < lo.r - slack || t.r > hi.r + slack || t.g < lo.g - slack || t.g > hi.g + slack ||
                       t.b < lo.b - slack || t.b > hi.b + slack;
                ++all;
            }
    }
    EXPECT_LT(off, all / 200) << off << " of " << all << " pixels differ";
}

TEST_P(BoardPixels, ClearCellsLeaveNoDarkRimAndPlacedTilesNoSeams) {
    start();
    place({0, 1}); // the bottom row stays in the tray, so the level is not won
    canvas->draw();
    auto brightness = [](Rgba p) { return p.r + p.g + p.b; };
    // Every pixel on a line from inside a cell into the missing cell beside it lies between the
    // cell's colour and the background's, none darker than both.
    auto noDarkRim = [&](Vec2 from, Vec2 to, const char* where) {
        const Rgba inside = canvas->pixel(static_cast<int>(from.x), static_cast<int>(from.y));
        const Rgba outside = canvas->pixel(static_cast<int>(to.x), static_cast<int>(to.y));
        const int floor = std::min(brightness(inside), brightness(outside)) - 30;
        for (int i = 0; i <= 40; ++i) {
            const Vec2 at = from + (to - from) * (static_cast<float>(i) / 40.f);
            const Rgba p = canvas->pixel(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_GE(brightness(p), floor)
                << "dark rim " << where << " at " << at.x << "," << at.y << ": " << sdltest::str(p);
        }
    };
    const Box picture = cellBox(2, 1, 0), tile = cellBox(1, 2, 0), gone = cellBox(2, 2, 0);
    const float k = engine::Screen::scaleFactor();
    // The board picture's edge: below the bands, left of the dark stripe's place.
    const float y = static_cast<float>(picture.y0) + 12.f * k;
    noDarkRim({static_cast<float>(picture.x1) - 12.f * k, y}, {static_cast<float>(gone.x0) + 12.f * k, y},
              "of the picture");
    // A placed tile's edge over the missing cell.
    const float x = static_cast<float>(tile.x0) + 12.f * k;
    noDarkRim({x, static_cast<float>(tile.y0) + 12.f * k}, {x, static_cast<float>(gone.y1) - 12.f * k},
              "of a tile");

    // Between the first two tiles of the top row: the two cells' colours and nothing else.
    const Box left = cellBox(0, 0, 0), right = cellBox(0, 1, 0);
    const int yy = left.y0 + static_cast<int>(12.f * k);
    const Rgba a = cellPixel(0, 0, 10, 60), b = cellPixel(0, 1, 10, 60);
    for (int xx = left.x1 - 4; xx <= right.x0 + 4; ++xx) {
        const Rgba p = canvas->pixel(xx, yy);
        const bool between = p.r >= std::min(a.r, b.r) - 12 && p.r <= std::max(a.r, b.r) + 12 &&
                             p.b >= std::min(a.b, b.b) - 12 && p.b <= std::max(a.b, b.b) + 12;
        EXPECT_TRUE(between) << "seam at " << xx << "," << yy << ": " << sdltest::str(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, BoardPixels,
                         ::testing::Values(std::pair{750, 1334}, std::pair{1080, 2340}, std::pair{450, 800}));

} // namespace
