// What the program maps once its window is open: one SDL (ours, which Debian's SDL2_ttf binds to
// by its soname), and none of the libraries of subsystems it does not use: SDL loads its sound
// and display systems only when it picks them, and the picture reader reads PNG and SVG only.
#include "engine/backend/sdl/SdlBackend.hpp"

#include "SoftwareCanvas.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The files mapped into this process whose names contain `part`.
std::set<std::string> mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(part, slash) != std::string::npos)
            files.insert(line.substr(slash));
    }
    return files;
}

TEST(Libraries, AnOpenWindowMapsOneSdlAndNothingOfWhatItDoesNotUse) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    engine::SdlBackendOptions options;
    options.width = 300;
    options.height = 400;
    options.fonts = sdltest::defaultFonts();
    auto backend = engine::SdlBackend::open(options);
    ASSERT_TRUE(backend) << SDL_GetError();
    ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();

    const std::set<std::string> sdl = mapped("/libSDL2-2.0.so");
    std::ostringstream names;
    for (const std::string& s : sdl)
        names << s << "\n";
    EXPECT_EQ(sdl.size(), 1u) << names.str();
    EXPECT_EQ(mapped("/libSDL2_ttf-2.0.so").size(), 1u);
    // Sound servers and their codecs, other display systems, the session bus, pictures the game
    // has none of.
    for (const char* unused : {"/libpulse", "/libsndfile", "/libasound", "/libwayland-client", "/libdecor",
                               "/libdrm", "/libgbm", "/libdbus-1", "/libjpeg", "/libtiff", "/libwebp"})
        EXPECT_TRUE(mapped(unused).empty()) << unused << " is mapped: " << *mapped(unused).begin();

    backend.reset();
    IMG_Quit();
    SDL_Quit();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
}

} // namespace
