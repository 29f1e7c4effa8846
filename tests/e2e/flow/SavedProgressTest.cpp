// Start-up over saved progress that is damaged or cannot be read, on real files: the player sees
// what could be kept and is told, in a toast, what happened to the rest; nothing readable is
// thrown away.
#include "FlowFixture.hpp"

#include "support/Files.hpp"

#include <sqlite3.h>

namespace flowtest {
namespace {

class SavedProgressTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        unbindToasts();
        std::string pattern = (fs::temp_directory_path() / "saved-progress-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.sqlite";
        // A player with 800 coins who has won levels 1 and 2, among enough other values to fill many pages.
        engine::Prefs::open(file.string());
        auto& prefs = engine::Prefs::instance();
        prefs.setInt("coins", 800);
        prefs.setInt("hardlevel", 2);
        prefs.setString("lastSignedDate", "20240517");
        prefs.setInt("isGuided", 1);
        std::string won = "True|True";
        for (int i = 2; i < 90; ++i)
            won += "|False";
        prefs.setString("isEasyWin", won);
        engine::Prefs::close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                         "INSERT INTO prefs (key, value) SELECT 'old' || i, printf('%.100c', 'v') FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    void TearDown() override {
        unbindToasts();
        FlowFixture::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The store's toasts go to the bridge of a running game; an earlier test's bridge is gone.
    static void unbindToasts() {
        engine::Prefs::setTroubleHandler(nullptr);
        engine::Prefs::setDamageHandler(nullptr);
    }

    // The program's start over the file as it now is.
    void startOverTheFile() {
        engine::Prefs::open(file.string());
        resetGlobals();
        startAtLoading();
        ASSERT_TRUE(stepUntilLoaded([&] { return find("Canvas/MainMenu") != nullptr; }));
        bindScene();
        driver->step();
    }

    fs::path folder, file;
};

TEST_F(SavedProgressTest, DamagedFileShowsWhatWasKeptAndTellsThePlayerHowMuch) {
    std::string bytes = testsupport::readFile(file);
    for (size_t i = 0; i < 100; ++i) // the header: SQLite no longer sees a database at all
        bytes[i] = static_cast<char>(0x5a ^ i);
    testsupport::writeFile(file, bytes);

    startOverTheFile();
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "800");
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), "3");
    const std::vector<std::string> told = toasts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Saved progress was damaged; kept 1005 values");
}

TEST_F(SavedProgressTest, FileThatCannotBeReadIsLeftAsItIsAndThePlayerIsToldProgressCannotBeSaved) {
    const std::string before = testsupport::readFile(file);
    fs::rename(file, folder / "moved");
    fs::create_directory(file); // a folder has the store's name

    startOverTheFile();
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "0");
    EXPECT_EQ(toasts(), std::vector<std::string>{BridgeManager::kCannotSaveToast});
    tap("Canvas/MainMenu/BtnPlay");
    driver.reset();
    engine::Prefs::close();
    EXPECT_TRUE(fs::is_directory(file));
    for (auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("prefs.sqlite.damaged-")) << entry.path();
    EXPECT_TRUE(testsupport::readFile(folder / "moved") == before);
}

} // namespace
} // namespace flowtest
