// The desktop's share: the picture saved as a PNG in the pictures folder, a toast saying where,
// and the share answered as done on a later frame; a folder that cannot be written pays nothing.
#include "DesktopHostFixture.hpp"

#include "app/DesktopShare.hpp"
#include "engine/core/Assets.hpp"

#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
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
    // A plain file at this path makes it impossible to create "blocked/Pictures", even for a user
    // whom permission bits would not stop. The temporary stream closes at the end of the
    // statement, so the file exists before the share.
    std::ofstream(blocked) << "a file where the folder should be";
    ScopedEnv xdg("XDG_PICTURES_DIR", (blocked / "Pictures").string());
    start();
    share();
    driver->step();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(host->lastSharedPicture().empty());
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the reason after it open.
    EXPECT_EQ(host->toast().rfind("Could not save the picture: ", 0), 0u) << host->toast();
}

TEST_F(DesktopShareTest, ThePicturesFolderComesFromTheEnvironmentTheUserDirsFileOrTheDataFolder) {
    const fs::path config = folder.path() / "config";
    fs::create_directories(config);
    // HOME points into the test's folder because the entry written below uses $HOME, and the
    // expected result is that folder plus "Bilder".
    ScopedEnv home("HOME", folder.path().string());
    ScopedEnv configHome("XDG_CONFIG_HOME", config.string());
    {
        // Removed only within this block; its end restores the variable before the last check sets
        // its own value.
        ScopedEnv xdg("XDG_PICTURES_DIR", std::nullopt);
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), "/data") << "no user-dirs file";
        // The comment and the desktop entry come first, so the lookup has to pick the right key
        // and not just the first line. The stream is closed at the semicolon, so the file is
        // complete when it is read.
        std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        EXPECT_EQ(DesktopShare::picturesFolder("/data"), (folder.path() / "Bilder").string());
    }
    // The user-dirs file still names "Bilder" here, so this also shows that the environment wins
    // over the file.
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
