// The picture levels' art as shipped: every board picture and picture sheet holds at least as many
// pixels as the largest phone shows the board with (so no phone magnifies it), not many more (the
// download and the decoded pictures stay in check), and is crisp: drawn at that size, not a
// smaller picture enlarged, whose edges would be smeared over several pixels.
#include "art/GeniusThemes.hpp"
#include "board/BoardGrid.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Screen.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The largest phone the game is made for, in portrait: 1440 pixels across, over twice as tall.
constexpr int kPhoneWidth = 1440, kPhoneHeight = 3200;

struct PictureLevel {
    int index = 0, rows = 0, cols = 0;
    std::string number; // as in the pictures' names
};

std::vector<PictureLevel> pictureLevels() {
    GameDataManager reader;
    reader.loadGameLevelData();
    const GameStage saved = Common::gameStage;
    Common::gameStage = GameStage::eEasy;
    std::vector<PictureLevel> out;
    for (int index : GeniusThemes::levels())
        if (auto map = reader.getMapByLevel(index))
            out.push_back({index, static_cast<int>(map->size()), static_cast<int>((*map)[0].size()),
                           std::to_string(index + 1)});
    Common::gameStage = saved;
    return out;
}

// Screen pixels one unit of a board cell covers on the largest phone: the cell scale the board
// gets there times the phone's pixels per design unit.
double shownPixelsPerUnit(const PictureLevel& level) {
    const float ratio = static_cast<float>(kPhoneHeight) / static_cast<float>(kPhoneWidth);
    return BoardGrid::scaleFor(level.rows, level.cols, ratio) * kPhoneWidth / engine::kDesignWidth;
}

// --- crispness ---

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    double luma(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

Picture pictureOf(const engine::Texture& t) {
    return {t.width, t.height, t.pixels};
}

// Of the strong edges met along the picture's rows (the brightness changes by 40 or more over
// eight pixels, all of them opaque), the share whose largest step from one pixel to the next
// makes at least 45% of that change: an edge drawn at this size turns within a pixel or two, the
// edge of an enlarged picture over as many pixels as it was enlarged by.
double crispShare(const Picture& p, size_t* edges) {
    constexpr int kSpan = 8;
    size_t strong = 0, crisp = 0;
    for (int y = 0; y < p.height; y += 3)
        for (int x = 0; x + kSpan < p.width; ++x) {
            const double change = std::abs(p.luma(x + kSpan, y) - p.luma(x, y));
            if (change < 40)
                continue;
            bool opaque = true;
            double step = 0;
            for (int i = x; i <= x + kSpan && opaque; ++i) {
                opaque = p.at(i, y)[3] == 255;
                if (i < x + kSpan)
                    step = std::max(step, std::abs(p.luma(i + 1, y) - p.luma(i, y)));
            }
            if (!opaque)
                continue;
            ++strong;
            crisp += step >= 0.45 * change;
        }
    *edges = strong;
    return strong ? static_cast<double>(crisp) / static_cast<double>(strong) : 0.0;
}

// `p` as a picture `factor` times smaller would look enlarged back to this size: each block of
// factor x factor pixels averaged, then stretched back with bilinear filtering.
Picture enlargedFromSmaller(const Picture& p, int factor) {
    const int w = p.width / factor, h = p.height / factor;
    std::vector<double> small(static_cast<size_t>(w) * h * 4, 0.0);
    for (int y = 0; y < h * factor; ++y)
        for (int x = 0; x < w * factor; ++x)
            for (int c = 0; c < 4; ++c)
                small[(static_cast<size_t>(y / factor) * w + x / factor) * 4 + c] += p.at(x, y)[c];
    for (double& v : small)
        v /= factor * factor;
    Picture out{w * factor, h * factor,
                std::vector<std::uint8_t>(static_cast<size_t>(w) * h * factor * factor * 4)};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, w - 1.0);
            const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, h - 1.0);
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 4; ++c) {
                auto s = [&](int xx, int yy) { return small[(static_cast<size_t>(yy) * w + xx) * 4 + c]; };
                const double v = (s(x0, y0) * (1 - fx) + s(x1, y0) * fx) * (1 - fy) +
                                 (s(x0, y1) * (1 - fx) + s(x1, y1) * fx) * fy;
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
        }
    return out;
}

TEST(PictureArtTest, EveryPictureHoldsThePixelsTheLargestPhoneShowsAndNotManyMore) {
    const auto levels = pictureLevels();
    ASSERT_EQ(levels.size(), 29u);
    for (const PictureLevel& level : levels) {
        SCOPED_TRACE("picture level " + level.number);
        const double shown = shownPixelsPerUnit(level);
        // On that phone every picture board is 700 units across, 1344 pixels.
        EXPECT_NEAR(shown * Common::TILE_WIDTH * level.cols, 700.0 * kPhoneWidth / engine::kDesignWidth,
                    1e-3);

        const engine::SpritePtr board = engine::Resources::loadSprite("GeniusImages/" + level.number + "-2");
        ASSERT_TRUE(board);
        const double wide = shown * Common::TILE_WIDTH * level.cols,
                     tall = shown * Common::TILE_HEIGHT * level.rows;
        EXPECT_GE(board->size().x, std::floor(wide));
        EXPECT_GE(board->size().y, std::floor(tall));
        // At most a pixel a cell more, from rounding the cells up to whole pixels.
        EXPECT_LE(board->size().x, std::ceil(wide) + level.cols);
        EXPECT_LE(board->size().y, std::ceil(tall) + level.rows);

        const auto sheet = engine::Resources::loadSheet("GeniusImages/" + level.number + "-1");
        ASSERT_FALSE(sheet.empty());
        ASSERT_EQ(sheet.size(), static_cast<size_t>(level.rows) * 10);
        // The first cell and the board's last one (the rest of a row of ten is blank).
        for (const engine::SpritePtr& cell :
             {sheet.front(), sheet[static_cast<size_t>(level.rows - 1) * 10 + level.cols - 1]}) {
            EXPECT_GE(cell->size().x, std::floor(shown * Common::TILE_WIDTH));
            EXPECT_GE(cell->size().y, std::floor(shown * Common::TILE_HEIGHT));
            EXPECT_LE(cell->size().x, std::ceil(shown * Common::TILE_WIDTH) + 1);
            EXPECT_LE(cell->size().y, std::ceil(shown * Common::TILE_HEIGHT) + 1);
        }
    }
}

TEST(PictureArtTest, EveryBoardPictureIsCrispNotEnlarged) {
    const auto levels = pictureLevels();
    ASSERT_EQ(levels.size(), 29u);
    for (const PictureLevel& level : levels) {
        SCOPED_TRACE("picture level " + level.number);
        const engine::SpritePtr board = engine::Resources::loadSprite("GeniusImages/" + level.number + "-2");
        ASSERT_TRUE(board);
        ASSERT_EQ(board->texture->format, engine::Texture::Format::RGBA32);
        const Picture shipped = pictureOf(*board->texture);
        size_t edges = 0;
        const double crisp = crispShare(shipped, &edges);
        EXPECT_GT(edges, 500u) << "too few edges to judge";
        EXPECT_GE(crisp, 0.7) << "of " << edges << " edges";
        // The measure tells an enlarged picture apart: the same picture made as small as the
        // shipped art used to be and stretched back.
        const int factor = static_cast<int>(std::lround(board->size().x / (Common::TILE_WIDTH * level.cols)));
        ASSERT_GE(factor, 2);
        size_t softEdges = 0;
        const double soft = crispShare(enlargedFromSmaller(shipped, factor), &softEdges);
        EXPECT_LT(soft, 0.35) << "of " << softEdges << " edges";
    }
}

} // namespace
