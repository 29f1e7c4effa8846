// ProgressFixture: a fresh preference store on a real SQLite file in a temporary folder, the
// mode back at normal, and an assets folder of the test's own for level files.
#pragma once

#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ProgressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "progress-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::Prefs::open(storeFile().string());
        savedRoot = engine::Resources::root();
        Common::gameStage = GameStage::eEasy;
    }

    void TearDown() override {
        engine::Prefs::close();
        engine::Resources::setRoot(savedRoot);
        Common::gameStage = GameStage::eEasy;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    engine::Prefs& prefs() { return engine::Prefs::instance(); }

    // Closes the store and opens the same file again, as a restart of the game would.
    void reopenStore() {
        engine::Prefs::close();
        engine::Prefs::open(storeFile().string());
    }

    // A second connection to the store's file holding its write lock, as another process would:
    // every write of the store fails while it lives.
    class StoreLock {
    public:
        explicit StoreLock(const std::filesystem::path& file) {
            sqlite3_open(file.c_str(), &db_);
            sqlite3_busy_timeout(db_, 5000);
            locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~StoreLock() {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
        StoreLock(const StoreLock&) = delete;
        StoreLock& operator=(const StoreLock&) = delete;
        bool locked() const { return locked_; }

    private:
        sqlite3* db_ = nullptr;
        bool locked_ = false;
    };
    std::filesystem::path storeFile() const { return folder / "prefs.db"; }

    // Writes assets/<name> under the test's folder and points the resource loader there.
    void writeAsset(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / "assets" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        engine::Resources::setRoot((folder / "assets").string());
    }

    std::filesystem::path folder;
    std::string savedRoot;
};
