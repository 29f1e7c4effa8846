// The board's screenshots: board_shots run under Xvfb on two phone shapes writes its four
// pictures, each a real drawing (many colours, not a blank or one-colour frame).
#include "engine/resources/ImageDecoder.hpp"
#include "support/Processes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The number of distinct colours in a sample of the picture's pixels.
size_t colours(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto texture = engine::ImageDecoder::decode(bytes.str());
    if (!texture)
        return 0;
    width = texture->width, height = texture->height;
    std::set<uint32_t> seen;
    const int bpp = texture->bytesPerPixel();
    for (size_t i = 0; i + 3 <= texture->pixels.size(); i += static_cast<size_t>(bpp) * 7) {
        uint32_t c = texture->pixels[i] | texture->pixels[i + 1] << 8 | texture->pixels[i + 2] << 16;
        seen.insert(c);
    }
    return seen.size();
}

class BoardShots : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(BoardShots, WritesTheGuideTheDragThePictureLevelAndTheWin) {
    auto [w, h] = GetParam();
    sdltest::Xvfb x(w + 100, h + 100);
    ASSERT_TRUE(x.started()) << x.error();
    std::string out = sdltest::tempFolder("board-shots");
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    // The display and sound libraries keep a few bytes for good; the program's own leaks are the
    // business of the board tests, which run under the leak checker.
    auto result = sdltest::run(BOARD_SHOTS_BINARY, {"--out", out, "--size", size},
                               {{"DISPLAY", x.display()},
                                {"SDL_AUDIODRIVER", "dummy"},
                                {"ASAN_OPTIONS", "detect_leaks=0"},
                                {"GAME_ASSETS_DIR", GAME_SOURCE_DIR "/assets"}},
                               120);
    ASSERT_TRUE(result.finished) << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* shot : {"board-guide-", "board-drag-", "board-picture-", "board-win-"}) {
        std::string path = (fs::path(out) / (std::string(shot) + size + ".png")).string();
        ASSERT_TRUE(fs::exists(path)) << path << "\n" << result.output;
        int pw = 0, ph = 0;
        EXPECT_GT(colours(path, pw, ph), 40u) << path;
        EXPECT_EQ(pw, w);
        EXPECT_EQ(ph, h);
    }
    fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Phones, BoardShots, ::testing::Values(std::pair{750, 1334}, std::pair{1080, 2340}));

} // namespace
