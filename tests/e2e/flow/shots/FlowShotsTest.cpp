// The flow's screenshots under a virtual X server: the program itself starts on the loading
// scene and reaches the menu, and flow_shots plays on to the level list, a level, the settings
// dialog and the win dial; every picture is a real drawing at the window's size.
#include "engine/resources/ImageDecoder.hpp"
#include "support/Processes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Distinct colours in a sample of the picture's pixels, and its size.
size_t colours(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto texture = engine::ImageDecoder::decode(bytes.str());
    if (!texture)
        return 0;
    width = texture->width, height = texture->height;
    std::set<uint32_t> seen;
    const size_t bpp = static_cast<size_t>(texture->bytesPerPixel());
    for (size_t i = 0; i + 3 <= texture->pixels.size(); i += bpp * 7)
        seen.insert(texture->pixels[i] | texture->pixels[i + 1] << 8 | texture->pixels[i + 2] << 16);
    return seen.size();
}

std::map<std::string, std::string> env(const std::string& display, const std::string& data) {
    return {{"DISPLAY", display},
            {"SDL_AUDIODRIVER", "dummy"},
            {"ASAN_OPTIONS", "detect_leaks=0"},
            {"GAME_DATA_DIR", data},
            {"SDL_VIDEODRIVER", ""},
            {"GAME_ASSETS_DIR", GAME_SOURCE_DIR "/assets"}};
}

TEST(FlowShots, TheProgramStartsOnTheLoadingSceneAndReachesTheMenu) {
    sdltest::Xvfb x(850, 1434);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string out = sdltest::tempFolder("flow-program");
    for (auto [frames, name] : {std::pair{"5", "loading"}, std::pair{"150", "menu"}}) {
        const std::string shot = out + "/" + name + ".png";
        auto r = sdltest::run(GAME_BINARY, {"--size", "750x1334", "--frames", frames, "--screenshot", shot},
                              env(x.display(), out + "/data"), 120);
        ASSERT_TRUE(r.finished) << r.output;
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("not loaded"), std::string::npos) << r.output;
        int w = 0, h = 0;
        EXPECT_GT(colours(shot, w, h), 40u) << shot;
        EXPECT_EQ(w, 750);
        EXPECT_EQ(h, 1334);
    }
    fs::remove_all(out);
}

TEST(FlowShots, FlowShotsWritesTheFlowFromTheListToTheRewardScreens) {
    sdltest::Xvfb x(850, 1434);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string out = sdltest::tempFolder("flow-shots");
    auto r =
        sdltest::run(FLOW_SHOTS_BINARY, {"--out", out, "--size", "750x1334"}, env(x.display(), out), 180);
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* shot : {"flow-menu", "flow-levels", "flow-level", "flow-settings", "flow-dial",
                             "flow-achievements", "flow-signin", "flow-share", "flow-lucky"}) {
        const std::string path = out + "/" + shot + "-750x1334.png";
        ASSERT_TRUE(fs::exists(path)) << path << "\n" << r.output;
        int w = 0, h = 0;
        EXPECT_GT(colours(path, w, h), 40u) << path;
        EXPECT_EQ(w, 750);
        EXPECT_EQ(h, 1334);
    }
    fs::remove_all(out);
}

} // namespace
