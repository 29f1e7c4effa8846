// The desktop's share: the picture saved as a PNG in the pictures folder, a toast saying where,
// and the share answered as done on a later frame; a folder that cannot be written pays nothing.
#include "DesktopHostFixture.hpp"

#include "app/DesktopShare.hpp"
#include "engine/backend/sdl/SdlTextCache.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Clock.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string before anything changes, because the pointer from
    // getenv may stop being valid after setenv or unsetenv. A variable that was not set leaves
    // old_ without a value, which is a different state from one set to empty text.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        // A given value replaces the variable (the 1 means overwrite), while nullopt removes it,
        // so a test can also check what happens without it.
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so two guards on the same variable
    // unwind to the value from before the first.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Pixels are packed three bytes each with no padding between rows: 40 x 30 gives 3600 bytes.
std::shared_ptr<engine::Texture> picture(int w, int h) {
    auto t = std::make_shared<engine::Texture>();
    t->width = w;
    t->height = h;
    t->format = engine::Texture::Format::RGB24;
    t->pixels.resize(static_cast<size_t>(w) * h * 3);
    // The cast wraps at 256, so byte 36 is 252 and byte 37 is 3 (259 - 256); the picture is a
    // varied pattern instead of one flat colour.
    for (size_t i = 0; i < t->pixels.size(); ++i)
        t->pixels[i] = static_cast<std::uint8_t>(i * 7);
    t->version = 1;
    return t;
}

class DesktopShareTest : public DesktopHostFixture {
protected:
    // Shares through the bridge as the share view does; counts the answers.
    void share() {
        // Both callbacks hold this and may run after share() has returned, so the fixture has to
        // be alive until the answer arrives.
        BridgeManager::shareRecord([this] { ++done; }, [this] { ++failed; }, picture(40, 30));
    }
    int done = 0, failed = 0;
};

TEST_F(DesktopShareTest, TheSharedPictureIsSavedInThePicturesFolderAndTheShareAnsweredDone) {
    const fs::path pictures = folder.path() / "Pictures";
    // Set before start(), so the variable is in place whenever the host looks it up.
    ScopedEnv xdg("XDG_PICTURES_DIR", pictures.string());
    start();
    share();
    EXPECT_EQ(done, 0) << "the answer comes on a later frame";
    driver->step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 0);
    const fs::path saved = host->lastSharedPicture();
    // An empty path would make the checks below pointless, so the test stops here.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.parent_path(), pictures);
    EXPECT_EQ(saved.extension(), ".png");
    SDL_Surface* png = IMG_Load(saved.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 40);
    EXPECT_EQ(png->h, 30);
    // IMG_Load hands the surface to the caller, which frees it once the size has been read.
    SDL_FreeSurface(png);
    EXPECT_EQ(host->toast(), "Picture saved to " + saved.string());
    EXPECT_TRUE(showing("Toast"));

    // A second share in the same second gets its own file.
    share();
    driver->step();
    EXPECT_EQ(done, 2);
    EXPECT_NE(host->lastSharedPicture(), saved.string());
    // The second save must leave the first file in place, besides having another name.
    EXPECT_TRUE(fs::exists(saved));
}

TEST_F(DesktopShareTest, AFolderThatCannotBeWrittenSaysSoAndTheShareFails) {
    const fs::path blocked = folder.path() / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    ScopedEnv xdg("XDG_PICTURES_DIR", (blocked / "Pictures").string());
    start();
    share();
    driver->step();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(host->lastSharedPicture().empty());
    EXPECT_EQ(host->toast(), "Could not save the picture in Pictures");
}

TEST_F(DesktopShareTest, APlantedLinkAtThePicturesNameIsPassedOverNotFollowed) {
    const fs::path pictures = folder.path() / "Pictures";
    fs::create_directories(pictures);
    engine::Clock::setNow(engine::Clock::date(2024, 5, 17, 10, 20, 30));
    // Links at the names the share would take first: one dangling (writing through it would
    // create the target), one to a file that must keep its content.
    const fs::path target = folder.path() / "target-made-through-the-link";
    const fs::path victim = folder.path() / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(target, pictures / "tile-puzzle-20240517-102030.png");
    fs::create_symlink(victim, pictures / "tile-puzzle-20240517-102030-2.png");
    ScopedEnv xdg("XDG_PICTURES_DIR", pictures.string());
    start();
    share();
    driver->step();
    engine::Clock::setNow(std::nullopt);

    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fs::exists(target));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    const fs::path saved = host->lastSharedPicture();
    EXPECT_EQ(saved, pictures / "tile-puzzle-20240517-102030-3.png");
    EXPECT_FALSE(fs::is_symlink(saved));
    SDL_Surface* png = IMG_Load(saved.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 40);
    SDL_FreeSurface(png);
}

TEST_F(DesktopShareTest, TheFailureToastNamesTheFolderBrieflyAndFitsItsBox) {
    // A deep folder with a long last name, under a file so that it cannot be made.
    const fs::path blocked = folder.path() / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    const fs::path deep = blocked / "a rather long folder name" / "and deeper still" /
                          "Pictures of every level won on this computer so far";
    ScopedEnv xdg("XDG_PICTURES_DIR", deep.string());
    start();
    share();
    driver->step();
    ASSERT_EQ(failed, 1);
    const std::string toast = host->toast();
    EXPECT_EQ(toast, "Could not save the picture in Pictures of every level...");
    EXPECT_EQ(toast.find(folder.path().string()), std::string::npos) << "no whole path";

    // Set as the toast's label sets it (the default font at 32 px in its 640 x 110 box, on a
    // 750-wide screen where a design unit is a pixel), the text stays inside the box.
    ASSERT_TRUE(showing("Toast"));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 750, 1334, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        const std::string fonts = std::string(GAME_SOURCE_DIR) + "/assets/fonts/";
        engine::SdlTextCache texts(renderer, {fonts + "Quicksand-Regular.ttf", fonts + "Quicksand-Bold.ttf"});
        const auto set = texts.get(texts.face(nullptr, false, 32), toast, 640, 0.5f, 1.f);
        ASSERT_NE(set.texture, nullptr);
        EXPECT_LE(set.width, 640);
        EXPECT_LE(set.height, 110) << set.lines << " lines";
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

TEST_F(DesktopShareTest, ShortNamesKeepTheLastNameAndCutLongOnesWholeCharacters) {
    struct Case {
        const char* folder;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ana/Pictures", "Pictures"},
        {"/home/ana/Pictures/", "Pictures"},
        {"/", "/"},
        {"/media/card/Bilder aus dem Urlaub am Meer 2024", "Bilder aus dem Urlaub am..."},
        {"/home/ana/\xc3\x89t\xc3\xa9 \xc3\xa0 la mer, les photos du jeu",
         "\xc3\x89t\xc3\xa9 \xc3\xa0 la mer, les photos..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopHost::shortFolderName(c.folder), c.shown) << c.folder;
}

TEST_F(DesktopShareTest, ThePicturesFolderComesFromTheEnvironmentTheUserDirsFileOrTheDataFolder) {
    const fs::path config = folder.path() / "config";
    fs::create_directories(config);
    ScopedEnv home("HOME", folder.path().string());
    ScopedEnv configHome("XDG_CONFIG_HOME", config.string());
    {
        ScopedEnv xdg("XDG_PICTURES_DIR", std::nullopt);
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), "/data") << "no user-dirs file";
        std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), (folder.path() / "Bilder").string());
    }
    {
        // Relative paths name no folder: the XDG rules say to ignore them.
        ScopedEnv relative("XDG_PICTURES_DIR", "Pictures");
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), (folder.path() / "Bilder").string());
        ScopedEnv relativeConfig("XDG_CONFIG_HOME", "config");
        fs::create_directories(folder.path() / ".config");
        std::ofstream(folder.path() / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), (folder.path() / "Fotos").string());
        std::ofstream(folder.path() / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"Fotos\"\n"
                                                                    << "XDG_MUSIC_DIR=\"$HOMEMusic\"\n";
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), "/data");
        // A NUL would cut the path short at the system: not the folder the file names.
        std::ofstream(folder.path() / ".config" / "user-dirs.dirs")
            << std::string("XDG_PICTURES_DIR=\"/media/photos/B\0ilder\"\n", 41);
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), "/data");
    }
    ScopedEnv xdg("XDG_PICTURES_DIR", "/somewhere/Pictures");
    EXPECT_EQ(DesktopShare::picturesFolder("/data"), "/somewhere/Pictures");
}

TEST_F(DesktopShareTest, WithoutAPicturesFolderTheDataFolderTakesThePicture) {
    ScopedEnv xdg("XDG_PICTURES_DIR", std::nullopt);
    // This folder is not created, which keeps the user-dirs file of whoever runs the test from
    // deciding the result.
    ScopedEnv configHome("XDG_CONFIG_HOME", (folder.path() / "no-config").string());
    start();
    share();
    driver->step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(fs::path(host->lastSharedPicture()).parent_path(), folder.path());
}

} // namespace
