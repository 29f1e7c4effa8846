// Data folder: the environment's choice first, then the per-user folder, created either way.
#include "engine/platform/DataFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for the length of a test.
class ScopedEnv {
public:
    // An empty optional removes the variable, while any string, even one of no length, sets it.
    // Two of these on the same name must nest, since each restores what it found.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before the change, as setenv or unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was absent before is removed again rather than left behind with some value.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, and
        // root can only be taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "datafolder-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code, a failed cleanup neither throws nor fails the test.
        fs::remove_all(root, ec);
    }
    fs::path root;
};

TEST_F(DataFolderTest, EnvironmentVariableComesFirstAndIsCreated) {
    // Neither ci nor player exists yet, so both levels have to be created.
    fs::path wanted = root / "ci" / "player";
    ScopedEnv data("GAME_DATA_DIR", (wanted / "").string()); // a trailing slash is dropped
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());

    EXPECT_EQ(engine::defaultDataFolder(), wanted.string());
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_FALSE(fs::exists(root / "xdg" / "tilestudio"));
}

TEST_F(DataFolderTest, WithoutTheVariableThePerUserFolderIsUsed) {
    // The second pass finds the folder the first one made, so an existing folder must be accepted
    // too.
    for (std::optional<std::string> unset : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        ScopedEnv data("GAME_DATA_DIR", unset);
        ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());

        fs::path expected = root / "xdg" / "tilestudio" / "tilepuzzle";
        EXPECT_EQ(engine::defaultDataFolder(), expected.string());
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST(CacheFolder, BesideTheTestDataOtherwiseThePlayersCacheFolder) {
    struct Case {
        std::optional<std::string> data, xdg, home;
        std::string folder;
    };
    // The data folder wins over the other two: /tmp/run/data/ gives /tmp/run/data/cache, with no
    // doubled slash. A relative XDG_CACHE_HOME is passed over for .cache under HOME, and the last
    // two cases offer no absolute path at all.
    const Case cases[] = {
        {"/tmp/run/data/", "/x/cache", "/home/p", "/tmp/run/data/cache"},
        {std::nullopt, "/x/cache/", "/home/p", "/x/cache/tilepuzzle"},
        {"", "/x/cache", "/home/p", "/x/cache/tilepuzzle"},
        {std::nullopt, "relative/cache", "/home/p", "/home/p/.cache/tilepuzzle"},
        {std::nullopt, "", "/home/p", "/home/p/.cache/tilepuzzle"},
        {std::nullopt, std::nullopt, "/home/p", "/home/p/.cache/tilepuzzle"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {std::nullopt, std::nullopt, "not/absolute", ""},
    };
    for (const Case& c : cases) {
        // All three are set or cleared for each case, so the machine's own values cannot leak into
        // a result.
        ScopedEnv data("GAME_DATA_DIR", c.data), xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(engine::defaultCacheFolder(), c.folder)
            << c.data.value_or("-") << " " << c.xdg.value_or("-") << " " << c.home.value_or("-");
    }
}

} // namespace
