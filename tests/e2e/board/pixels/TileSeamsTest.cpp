// Every shipped picture level on the real renderer at tall phone sizes: tiles that meet, on the
// board, in the tray and in a hint's flight, close up on whole pixels, so nothing beneath them
// shows in a line between two tiles. The tiles are drawn alone over two different backgrounds:
// a pixel that changes with the background is one the tiles do not cover.
#include "PictureLevel.hpp"
#include "SoftwareCanvas.hpp"

#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiGeometry.hpp"
#include "progress/Common.hpp"
#include "screens/GameManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Node;
using sdltest::Rgba;

// A tile's rectangle in screen pixels, y from the top.
struct Edges {
    float left, right, top, bottom;
};
// Where a tile lies: a board cell for the pieces the player set down (the piece is null), the
// piece's own cell otherwise.
using Where = std::tuple<const TileGroupCtrl*, int, int>;

// Only the tiles are drawn: every other picture and text is switched off.
void showOnlyTiles(Node& node) {
    for (auto& c : node.components())
        if ((dynamic_cast<engine::Image*>(c.get()) && !node.getComponent<TileCtrl>()) ||
            dynamic_cast<engine::Text*>(c.get()))
            c->setEnabled(false);
    for (auto& child : node.children())
        showOnlyTiles(*child);
}

class TileSeams : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("tile-seams-" + std::to_string(::getpid()));
        fs::create_directories(base_);
        engine::Resources::setRoot(sdltest::assetsFolder());
    }
    void TearDown() override {
        closeLevel();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    void closeLevel() {
        canvas.reset();
        engine::Prefs::close();
        Common::isGeniusLevel = false;
        Common::gState = GameState::eReady;
    }

    std::map<Where, Edges> tiles() const {
        std::map<Where, Edges> out;
        const float k = engine::Screen::scaleFactor();
        const float w = static_cast<float>(canvas->width()), h = static_cast<float>(canvas->height());
        auto add = [&](const TileGroupCtrl* piece, bool placed) {
            for (TileCtrl* t : piece->tiles()) {
                if (t->isBlank || !t->node()->activeInHierarchy())
                    continue;
                const glm::mat4 m = engine::UiGeometry::worldMatrix(*t->node());
                // Tiles partly outside the tray's view are cut by it, as they should be.
                engine::Rect clip;
                if (engine::UiGeometry::clipRect(*t->node(), clip)) {
                    const engine::Rect b = engine::UiGeometry::worldBounds(*t->node(), m);
                    if (b.x < clip.x || b.y < clip.y || b.x + b.width > clip.x + clip.width ||
                        b.y + b.height > clip.y + clip.height)
                        continue;
                }
                const engine::Rect r = t->node()->rect();
                auto x = [&](float lx) { return (m[0][0] * lx + m[1][0] * r.y + m[3][0]) * k + w / 2.f; };
                auto y = [&](float ly) { return h / 2.f - (m[0][1] * r.x + m[1][1] * ly + m[3][1]) * k; };
                const Where at = placed ? Where{nullptr, piece->resultRow + t->row, piece->resultCol + t->col}
                                        : Where{piece, t->row, t->col};
                out[at] = {x(r.x), x(r.x + r.width), y(r.y + r.height), y(r.y)};
            }
        };
        const auto& placed = board->_tileGroupAleadyPutArray;
        for (auto& child : board->playBoard->children())
            if (auto* piece = child->getComponent<TileGroupCtrl>();
                piece && child.get() != board->_tileGroupShadow)
                add(piece, std::find(placed.begin(), placed.end(), child.get()) != placed.end());
        for (Node* slot : board->_tileGroupArray)
            if (Node* group = slot->activeInHierarchy() ? slot->find("Group") : nullptr)
                add(group->getComponent<TileGroupCtrl>(), false);
        return out;
    }

    // A pixel looked at, and the tile whose strip it lies in.
    struct Spot {
        int x, y; // from the top
        Where tile;
    };
    // The pixels of each tile, a pixel inside its edges, and the strip of pixels across each edge
    // it shares with the tile to its right or below it.
    static std::vector<Spot> spotsBetween(const std::map<Where, Edges>& all, int w, int h) {
        std::vector<Spot> out;
        auto strip = [&](int x0, int x1, int y0, int y1, const Where& at) {
            for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
                for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
                    out.push_back({x, y, at});
        };
        for (const auto& [at, e] : all) {
            const auto [piece, row, col] = at;
            const int x0 = static_cast<int>(std::ceil(e.left)) + 1, x1 = static_cast<int>(e.right) - 1;
            const int y0 = static_cast<int>(std::ceil(e.top)) + 1, y1 = static_cast<int>(e.bottom) - 1;
            const bool right = all.count({piece, row, col + 1}) != 0,
                       below = all.count({piece, row + 1, col}) != 0;
            strip(x0, x1 + (right ? 4 : 0), y0, y1, at);
            if (below)
                strip(x0, x1, y1 + 1, y1 + 4, at);
        }
        return out;
    }
    std::vector<Rgba> drawnOver(engine::Color background, const std::vector<Spot>& spots) {
        for (auto& root : canvas->world().roots())
            showOnlyTiles(*root);
        canvas->renderer().clearColor = background;
        canvas->draw();
        std::vector<Rgba> out;
        out.reserve(spots.size());
        for (const Spot& s : spots)
            out.push_back(canvas->pixel(s.x, canvas->height() - 1 - s.y));
        return out;
    }

    // Counts the pixels between neighbouring tiles that show the background; names the first.
    void expectClosed(const std::string& what) {
        const std::vector<Spot> spots = spotsBetween(tiles(), canvas->width(), canvas->height());
        const std::vector<Rgba> onMagenta = drawnOver({1.f, 0.f, 1.f, 1.f}, spots);
        const std::vector<Rgba> onGreen = drawnOver({0.f, 1.f, 0.f, 1.f}, spots);
        size_t open = 0, first = 0;
        for (size_t i = 0; i < spots.size(); ++i)
            if (!sdltest::near(onMagenta[i], onGreen[i], 2) && open++ == 0)
                first = i;
        if (open == 0)
            return;
        const Spot& s = spots[first];
        ADD_FAILURE() << what << ": " << open << " pixels between tiles let the background through, first "
                      << s.x << "," << s.y << " (from the top) by the tile at row " << std::get<1>(s.tile)
                      << ", column " << std::get<2>(s.tile)
                      << (std::get<0>(s.tile) ? " of a piece" : " of the board");
    }

    std::unique_ptr<sdltest::SoftwareCanvas> canvas;
    GameCtrl* board = nullptr;
    fs::path base_;
};

TEST_P(TileSeams, NeighbouringTilesLeaveNoGapOnTheBoardInTheTrayOrInFlight) {
    const auto [w, h] = GetParam();
    int levels = 0;
    for (int level = 0; level < Common::levelCount(GameStage::eEasy); ++level) {
        if (!fs::exists(sdltest::assetsFolder() + "/GeniusImages/" + std::to_string(level + 1) + "-2.png"))
            continue;
        const std::string name =
            "level index " + std::to_string(level) + " at " + std::to_string(w) + "x" + std::to_string(h);
        // The pixel format of a window, so that pictures are scaled with filtering as on screen.
        canvas = std::make_unique<sdltest::SoftwareCanvas>(w, h, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(sdltest::openLevel(*canvas, (base_ / ("prefs-" + std::to_string(level) + ".db")).string(),
                                       level));
        board = GameManager::instance()->gameCtrl();
        ASSERT_TRUE(Common::isGeniusLevel && !board->levelRejected()) << name;
        ++levels;
        expectClosed(name + ", the tray");

        // All pieces but the last two set down; the next to last flies in as a hint's does.
        const std::vector<Node*> slots = board->_tileGroupArray;
        ASSERT_GE(slots.size(), 2u) << name;
        auto solve = [&](Node* slot, bool hint) {
            if (Node* group = slot->find("Group")) {
                auto* piece = group->getComponent<TileGroupCtrl>();
                board->putTilesGroupToMap(group, RowAndCol::make(piece->resultRow, piece->resultCol), hint);
            }
        };
        for (size_t k = 0; k + 2 < slots.size(); ++k)
            solve(slots[k], false);
        canvas->driver().step(3);
        expectClosed(name + ", the board");
        solve(slots[slots.size() - 2], true);
        canvas->driver().step(2);
        expectClosed(name + ", a hint's flight");
        closeLevel();
        if (HasFailure())
            return;
    }
    EXPECT_GE(levels, 20) << "the shipped picture levels were not found";
}

// A tall phone whose cells are scaled to fill it (the picture levels' 7 columns at 10/7), its
// finer sibling, and a smaller 16:9 phone.
INSTANTIATE_TEST_SUITE_P(Phones, TileSeams,
                         ::testing::Values(std::pair{1080, 2340}, std::pair{1440, 3120},
                                           std::pair{720, 1280}));

} // namespace
