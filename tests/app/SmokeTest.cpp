// The real program under a virtual X server: it opens its window, draws, and writes what it drew.
// The test scene runs in test_scene_game, the same shell with the renderer's demo scene added.
#include "support/Processes.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace sdltest;

namespace {

// SDL and the GPU drivers do not free everything at exit; that is not the program's leak.
std::map<std::string, std::string> programEnv(const std::string& display) {
    // Tests take a copy of this map and overwrite single entries before the run, so each test
    // states only what differs from the usual setup. Assets come from the source tree, and the
    // data folder is a temporary one.
    return {{"DISPLAY", display},
            {"ASAN_OPTIONS", "detect_leaks=0"},
            {"GAME_ASSETS_DIR", GAME_SOURCE_DIR "/assets"},
            {"GAME_DATA_DIR", tempFolder("game-data")},
            {"SDL_VIDEODRIVER", ""},
            {"SDL_AUDIODRIVER", ""}};
}

// What the tests ask of a screenshot: its size in pixels and a rough measure of how much is drawn
// on it.
struct Picture {
    int width = 0, height = 0;
    // Four bits for each of red, green and blue give at most 16 x 16 x 16 = 4096 colours. Small
    // shading differences fall together, so a high count means real variety in the picture.
    size_t colours = 0; // distinct colours at 4 bits per channel
};

// Gives nothing when the file cannot be loaded or converted, so a caller must check the result
// before reading its fields. Otherwise it walks over every pixel and counts the different reduced
// colours in a set.
std::optional<Picture> readPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return std::nullopt;
    // RGBA32 puts the bytes in memory as red, green, blue, alpha on any byte order, which the
    // pixel loop relies on. The loaded surface is freed before the result is checked, so the
    // failure path releases it too.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s)
        return std::nullopt;
    Picture p{s->w, s->h, 0};
    std::set<unsigned> seen;
    for (int y = 0; y < s->h; ++y) {
        // Rows are pitch bytes apart, which can be more than width x 4 when rows are padded, so
        // the row start must come from the pitch and not from the width.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const std::uint8_t* px = row + x * 4;
            // Packs the upper four bits of each channel into one number and leaves alpha out. For
            // example (255, 128, 7) gives 15, 8 and 0, packed as 0xF80; (250, 140, 3) gives the
            // same number and counts as the same colour.
            seen.insert(((px[0] >> 4) << 8) | ((px[1] >> 4) << 4) | (px[2] >> 4));
        }
    }
    p.colours = seen.size();
    SDL_FreeSurface(s);
    return p;
}

// Looks for the words the address and undefined behaviour sanitizers print in their reports. The
// exit code alone is not enough, because the undefined behaviour sanitizer by default prints its
// report and lets the program go on.
bool clean(const std::string& output) {
    return output.find("AddressSanitizer") == std::string::npos &&
           output.find("runtime error") == std::string::npos;
}

TEST(Smoke, TheProgramDrawsTheTestSceneAndWritesAScreenshot) {
    // Declared before the run so that the display outlives the program drawing on it.
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string shot = tempFolder("smoke") + "/shot.png";
    RunResult r =
        run(TEST_SCENE_BINARY, {"--scene", "test", "--screenshot", shot, "--frames", "5", "--timing"},
            programEnv(x.display()));
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Exactly one is expected although five frames are drawn: only the first frame may report its
    // time.
    EXPECT_EQ(count(r.output, "first-frame-epoch-ns="), 1u) << "the first frame reached the window";
    EXPECT_EQ(count(r.output, "Screenshot written to " + shot), 1u) << r.output;
    EXPECT_TRUE(clean(r.output)) << r.output;
    auto picture = readPng(shot);
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(picture) << IMG_GetError();
    // The run passes no --size, so these two numbers pin the program's default window size.
    EXPECT_EQ(picture->width, 450);
    EXPECT_EQ(picture->height, 800);
    EXPECT_GE(picture->colours, 40u) << "a blank or single-colour window";
}

TEST(Smoke, TheGameStartsOnItsFirstScreenByDefault) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string shot = tempFolder("smoke") + "/game.png";
    // No --scene is passed, so the program itself chooses the screen that is drawn.
    RunResult r = run(GAME_BINARY, {"--screenshot", shot, "--frames", "10"}, programEnv(x.display()));
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(clean(r.output)) << r.output;
    auto picture = readPng(shot);
    ASSERT_TRUE(picture) << r.output;
    EXPECT_GE(picture->colours, 20u) << "a blank or single-colour window";
}

// The window carries the game's icon, as a taskbar reads it: the X property the desktop's panels
// show, read by another program (xprop) while the game runs.
TEST(Smoke, TheWindowCarriesTheGamesIcon) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    // The game runs in the background while the shell polls up to 100 times, a tenth of a second
    // apart. The window can exist before its icon is set, so the loop stops only once xprop prints
    // an icon. The frame limit ends the game by itself, and the final wait makes the game's exit
    // code the script's own.
    const std::string script = R"(
"$0" --size 450x800 --frames 400 & game=$!
for i in $(seq 100); do
    w=$(xdotool search --name '^Tile Puzzle$' 2>/dev/null | head -n 1)
    if [ -n "$w" ]; then
        icon=$(xprop -id "$w" _NET_WM_ICON | head -n 1)
        case $icon in *"Icon ("*) echo "window icon: $icon"; break ;; esac
    fi
    sleep 0.1
done
wait $game
)";
    // With sh -c, the first argument after the script becomes $0, which is how the script gets the
    // path of the game.
    RunResult r = run("/bin/sh", {"-c", script, GAME_BINARY}, programEnv(x.display()), 90);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("window icon: _NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("has no icon"), std::string::npos) << r.output;
}

TEST(Smoke, APhoneSizedWindowIsDrawnAtItsFullPixelSize) {
    // The virtual screen is larger than the 1080x2340 window, so the window fits on it at full
    // size.
    Xvfb x(1200, 2500);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string shot = tempFolder("smoke") + "/phone.png";
    RunResult r = run(TEST_SCENE_BINARY, {"--scene", "test", "--size", "1080x2340", "--screenshot", shot},
                      programEnv(x.display()));
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto picture = readPng(shot);
    ASSERT_TRUE(picture) << r.output;
    EXPECT_EQ(picture->width, 1080);
    EXPECT_EQ(picture->height, 2340);
    EXPECT_GE(picture->colours, 40u);
}

TEST(Smoke, WithoutAnAudioDeviceTheProgramSaysSoOnceAndCarriesOn) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string shot = tempFolder("smoke") + "/silent.png";
    auto env = programEnv(x.display());
    // SDL fails to start audio when the named driver does not exist, so the test behaves the same
    // on machines with and without sound.
    env["SDL_AUDIODRIVER"] = "no-such-driver";
    RunResult r = run(TEST_SCENE_BINARY, {"--scene", "test", "--screenshot", shot}, env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(count(r.output, "No audio device"), 1u) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(Smoke, MissingFontsAndSoundsAreReportedOnceAndTheSceneIsStillDrawn) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    const std::string folder = tempFolder("smoke");
    const std::string shot = folder + "/bare.png";
    // The folder exists but nothing is put in it, so the single files are missing and not the
    // assets folder as a whole, which ends the program in a later test.
    std::filesystem::create_directories(folder + "/assets");
    auto env = programEnv(x.display());
    env["GAME_ASSETS_DIR"] = folder + "/assets";
    RunResult r = run(TEST_SCENE_BINARY, {"--scene", "test", "--screenshot", shot, "--frames", "4"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // One line per font over four frames: a report repeated for each use or each frame would fail
    // here.
    EXPECT_EQ(lines(r.output, "Quicksand-Regular.ttf"), 1u) << r.output;
    EXPECT_EQ(lines(r.output, "Quicksand-Bold.ttf"), 1u) << r.output;
    EXPECT_TRUE(clean(r.output)) << r.output;
    auto picture = readPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->colours, 40u) << "the pictures are drawn without the fonts";
}

TEST(Smoke, AnUnknownSceneOrAnUnwritableScreenshotEndsTheProgramWithOneLine) {
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    RunResult scene = run(GAME_BINARY, {"--scene", "NoSuchScene", "--frames", "2"}, programEnv(x.display()));
    // The arguments are well formed and the failure comes from acting on them, hence 1 and not the
    // 2 given for bad arguments.
    EXPECT_EQ(scene.exitCode, 1) << scene.output;
    EXPECT_EQ(lines(scene.output, "NoSuchScene"), 1u) << scene.output;
    RunResult shot =
        run(TEST_SCENE_BINARY, {"--scene", "test", "--screenshot", "/nonexistent-folder/shot.png"},
            programEnv(x.display()));
    EXPECT_EQ(shot.exitCode, 1) << shot.output;
    EXPECT_EQ(count(shot.output, "Cannot write the screenshot /nonexistent-folder/shot.png"), 1u)
        << shot.output;
    EXPECT_TRUE(clean(scene.output + shot.output));
}

// Naming the x11 driver leads to the "No display" message; the next test names no driver and
// expects "Cannot open the window" instead.
TEST(Smoke, WithoutADisplayTheProgramSaysSoAndEnds) {
    auto env = programEnv("");
    env["SDL_VIDEODRIVER"] = "x11"; // no falling back to drawing off screen
    RunResult r = run(GAME_BINARY, {"--frames", "2"}, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(count(r.output, "No display"), 1u) << r.output;
    EXPECT_TRUE(clean(r.output)) << r.output;
}

TEST(Smoke, WhenSdlFallsBackToDrawingOffScreenTheProgramSaysItHasNoWindowAndEnds) {
    // No display and no driver named: SDL reaches none and would draw off screen for ever.
    RunResult r = run(GAME_BINARY, {"--frames", "2"}, programEnv(""));
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_EQ(lines(r.output, "Cannot open the window"), 1u) << r.output;
    EXPECT_EQ(lines(r.output, "drawing off screen"), 0u) << r.output;
    EXPECT_TRUE(clean(r.output)) << r.output;

    // Asked for, off screen still draws: a screenshot run, and a run that names the driver.
    const std::string shot = tempFolder("offscreen") + "/shot.png";
    // Same environment as the failing run above; only --screenshot makes drawing off screen
    // acceptable.
    RunResult screenshot = run(GAME_BINARY, {"--screenshot", shot, "--frames", "3"}, programEnv(""));
    EXPECT_EQ(screenshot.exitCode, 0) << screenshot.output;
    EXPECT_EQ(count(screenshot.output, "Screenshot written to " + shot), 1u) << screenshot.output;
    auto env = programEnv("");
    env["SDL_VIDEODRIVER"] = "offscreen";
    RunResult named = run(GAME_BINARY, {"--frames", "2"}, env);
    EXPECT_EQ(named.exitCode, 0) << named.output;
    // Without a screenshot the program must say that it draws off screen, since no window will
    // appear.
    EXPECT_EQ(lines(named.output, "drawing off screen"), 1u) << named.output;
    EXPECT_TRUE(clean(screenshot.output + named.output));
}

// A file that cannot be opened gives an empty text, so the searches made in it fail and the test
// reports the missing file that way.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Smoke, TheInstalledGameStartsFromAnyFolderWithItsMenuEntryAndIcon) {
    const std::string prefix = tempFolder("install") + "/prefix";
    // Installing copies what has already been built, so the build folder must be complete before
    // this test runs.
    RunResult install = run("/usr/bin/cmake", {"--install", GAME_BUILD_DIR, "--prefix", prefix}, {});
    ASSERT_EQ(install.exitCode, 0) << install.output;
    namespace fs = std::filesystem;
    const std::string program = prefix + "/bin/tile-puzzle";
    const std::string icon = prefix + "/share/icons/hicolor/scalable/apps/tile-puzzle.svg";
    EXPECT_TRUE(fs::exists(prefix + "/share/tile-puzzle/assets/scenes/LoadingScene.json"));
    EXPECT_TRUE(fs::exists(icon));
    const std::string entry = readFile(prefix + "/share/applications/tile-puzzle.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]"), std::string::npos) << entry;
    // The entry must hold the full path under the prefix chosen at this install: with prefix
    // /tmp/p it reads Exec="/tmp/p/bin/tile-puzzle".
    EXPECT_NE(entry.find("Exec=\"" + program + "\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=" + icon), std::string::npos) << entry;
    EXPECT_NE(entry.find("Categories=Game;"), std::string::npos) << entry;
    // The program finds the SDL2 and SDL2_image installed with it, whatever else the system has.
    RunResult loaded = run(program, {}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    // With that variable set, the dynamic loader lists the libraries it resolved and exits without
    // running the program, as ldd does.
    ASSERT_EQ(loaded.exitCode, 0) << loaded.output;
    // The loader prints the program's real folder followed by the relative search path as written,
    // so the prefix has its symbolic links resolved while "/bin/../" stays in.
    const std::string folder = fs::canonical(prefix).string() + "/bin/../lib/tile-puzzle/";
    for (const std::string lib : {"libSDL2-2.0.so.0", "libSDL2_image-2.0.so.0"}) {
        // The first count shows the library is listed once, the second that this one listing
        // points into the installed folder; together they rule out a system copy.
        EXPECT_EQ(count(loaded.output, lib + " => "), 1u) << loaded.output;
        EXPECT_EQ(count(loaded.output, lib + " => " + folder + lib), 1u) << loaded.output;
    }

    // Started the way a menu starts it: from the root folder, nothing pointing at the assets.
    Xvfb x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    auto env = programEnv(x.display());
    // The usual setup names the source tree's assets, which would hide an installed folder that is
    // missing or incomplete.
    env["GAME_ASSETS_DIR"] = "";
    const std::string shot = tempFolder("install") + "/installed.png";
    // env -C changes to the root folder before starting the program, so assets looked up relative
    // to the current folder would not be found.
    RunResult r = run("/usr/bin/env", {"-C", "/", program, "--screenshot", shot, "--frames", "10"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(count(r.output, "No assets folder"), 0u) << r.output;
    EXPECT_EQ(count(r.output, "cannot be read"), 0u) << r.output;
    auto picture = readPng(shot);
    ASSERT_TRUE(picture) << r.output;
    EXPECT_GE(picture->colours, 20u);
    fs::remove_all(prefix);
}

TEST(Smoke, WithoutItsAssetsTheProgramNamesWhereItLookedInOneLine) {
    namespace fs = std::filesystem;
    const std::string folder = tempFolder("lost");
    fs::create_directories(folder + "/bin");
    // The program searches relative to its own place, so a copy in a bare folder has no assets
    // near it. Overwriting lets the copy succeed when an earlier one is still there.
    fs::copy_file(GAME_BINARY, folder + "/bin/game", fs::copy_options::overwrite_existing);
    auto env = programEnv("");
    env["GAME_ASSETS_DIR"] = "";
    RunResult lost = run(folder + "/bin/game", {"--frames", "2"}, env);
    EXPECT_EQ(lost.exitCode, 1) << lost.output;
    EXPECT_EQ(lines(lost.output, "No assets folder"), 1u) << lost.output;
    // Both searched places must stand in the same line: assets beside the program, and the share
    // folder of an installed tree.
    EXPECT_EQ(lines(lost.output, folder + "/bin/assets and " + folder + "/share/tile-puzzle/assets"), 1u)
        << lost.output;
    EXPECT_EQ(count(lost.output, "No display"), 0u) << "it stops before opening a window";

    env["GAME_ASSETS_DIR"] = folder + "/nowhere";
    RunResult named = run(folder + "/bin/game", {"--frames", "2"}, env);
    EXPECT_EQ(named.exitCode, 1) << named.output;
    // A folder named by the variable is reported alone with the variable's name, so the player
    // knows which setting to correct.
    EXPECT_EQ(lines(named.output, "No assets folder at " + folder + "/nowhere (named by GAME_ASSETS_DIR)"),
              1u)
        << named.output;
    EXPECT_TRUE(clean(lost.output + named.output));
    fs::remove_all(folder);
}

TEST(Smoke, HelpAndBadArgumentsAnswerWithoutOpeningAWindow) {
    RunResult help = run(GAME_BINARY, {"--help"}, programEnv(""));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--size WxH"), std::string::npos) << help.output;
    // In order: a value that is not a size, an option without its value, a frame count of zero,
    // and an unknown option. Each list needs a first element, because the failure message prints
    // it.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--size", "wide"}, {"--size"}, {"--frames", "0"}, {"--bogus"}}) {
        RunResult r = run(GAME_BINARY, bad, programEnv(""));
        EXPECT_EQ(r.exitCode, 2) << bad[0] << ": " << r.output;
        EXPECT_NE(r.output.find("Usage:"), std::string::npos);
    }
}

} // namespace
