// BoardFixture: the game scene on the headless backend with the board's own level files (or the
// shipped ones), a real preference file in a temporary folder, the recording host, and a player
// who finds tray slots and board cells on screen and drags pieces with the pointer.
#pragma once

#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/TileDataItem.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"
#include "support/RecordedEvents.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace boardtest {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// One level of the fixture's own level files: map rows from the top ('0' no cell, '1' free, '2'
// filled) and the pieces in document order.
struct TestLevel {
    std::vector<std::string> rows;
    std::vector<TileDataItem> pieces;
};

// A map text in the shipped format: one marker per level, rows ended by ',', and the closing
// marker after the last level.
inline std::string mapText(const std::vector<TestLevel>& levels) {
    std::string out;
    for (size_t i = 0; i < levels.size(); ++i) {
        out += "---lv" + std::to_string(i) + "---\n";
        for (auto& row : levels[i].rows)
            out += row + ",\n";
    }
    out += "---lv" + std::to_string(levels.size()) + "---\n";
    return out;
}

inline std::string piecesText(const std::vector<TestLevel>& levels) {
    nlohmann::json doc = nlohmann::json::array();
    for (auto& level : levels) {
        nlohmann::json pieces = nlohmann::json::array();
        for (auto& p : level.pieces)
            pieces.push_back({{"r", p.row}, {"c", p.col}, {"str", p.str}});
        doc.push_back(pieces);
    }
    return doc.dump();
}

// A level where each row of a w x h board is one piece of three cells (w must be 3).
inline TestLevel rowsLevel(int rows) {
    TestLevel level;
    for (int r = 0; r < rows; ++r) {
        level.rows.push_back("111");
        level.pieces.push_back({r, 0, "111"});
    }
    return level;
}

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        base_ = fs::temp_directory_path() /
                ("board-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(base_);
        fs::create_directories(base_ / "assets");
        const char* real = std::getenv("GAME_ASSETS_DIR");
        shipped_ = real ? fs::path(real) : fs::path(GAME_SOURCE_DIR) / "assets";
        for (const char* dir : {"prefabs", "sprites", "materials", "fonts", "scenes", "sounds"})
            if (fs::exists(shipped_ / dir))
                fs::create_directory_symlink(shipped_ / dir, base_ / "assets" / dir);
        engine::Resources::setRoot((base_ / "assets").string());
        engine::Prefs::open((base_ / "prefs.db").string());

        auto recording = std::make_unique<engine::RecordingHost>();
        host = recording.get();
        engine::setCurrentHost(std::move(recording));
        engine::HostInbox::drain();
        auto audio = std::make_unique<engine::NullAudioOutput>();
        this->audio = audio.get();
        engine::setAudioOutput(std::move(audio));

        Common::NO_AD = false;
        Common::gState = GameState::eReady;
        Common::gameStage = GameStage::eEasy;
        Common::isGeniusLevel = false;
        auto& gdm = GameDataManager::instance();
        gdm.isStartChallenge = false;
        // The current-level cache outlives a preference file; point it at the fresh one.
        for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
            Common::gameStage = stage;
            gdm.setCurLevel2(0);
        }
        Common::gameStage = GameStage::eEasy;
        engine::Random::seed(7);
    }

    void TearDown() override {
        driver.reset();
        engine::setCurrentHost(nullptr);
        engine::setAudioOutput(nullptr);
        engine::HostInbox::drain();
        engine::Prefs::close();
        engine::Resources::setRoot(shipped_.string());
        Common::gameStage = GameStage::eEasy;
        Common::gState = GameState::eReady;
        Common::isGeniusLevel = false;
        GameDataManager::instance().isStartChallenge = false;
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // --- level files ---

    void writeAsset(const std::string& relative, const std::string& content) {
        fs::path path = base_ / "assets" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The board's own levels for both modes; unlisted expert levels get one small level.
    void useLevels(const std::vector<TestLevel>& normal, std::vector<TestLevel> expert = {}) {
        if (expert.empty())
            expert.push_back(rowsLevel(2));
        writeAsset("LevelData/levelsmap.txt", mapText(normal));
        writeAsset("LevelData/tiles.json", piecesText(normal));
        writeAsset("LevelData/hardlevelmap.txt", mapText(expert));
        writeAsset("LevelData/hardtiles.json", piecesText(expert));
    }

    // A picture sheet for a genius level of `rows` board rows: ten cells per row, of which the
    // first `count` exist, and its whole-board picture of `cols` columns.
    void writePicture(int levelNumber, int rows, int cols, int count) {
        std::string n = std::to_string(levelNumber);
        auto svg = [](int w, int h, const char* fill) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                   std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
                   std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
        };
        writeAsset("GeniusImages/" + n + "-1.svg", svg(700, 71 * rows, "#3a7"));
        writeAsset("GeniusImages/" + n + "-1.sheet.json",
                   "{\"columns\": 10, \"rows\": " + std::to_string(rows) +
                       ", \"count\": " + std::to_string(count) + "}");
        writeAsset("GeniusImages/" + n + "-2.svg", svg(70 * cols, 71 * rows, "#7a3"));
    }

    void useShippedLevels() {
        for (const char* dir : {"LevelData", "GeniusImages"})
            if (fs::exists(shipped_ / dir))
                fs::create_directory_symlink(shipped_ / dir, base_ / "assets" / dir);
    }

    // --- the game ---

    void startGame(int width = 750, int height = 1334) {
        GameDataManager::instance().loadGameLevelData();
        driver = std::make_unique<engine::TestDriver>(width, height);
        GameStart start;
        start.scene = "GameScene";
        ASSERT_TRUE(::startGame(driver->engine(), std::move(start)));
        driver->step();
        BridgeManager::initAds();
        gm = GameManager::instance();
        ASSERT_NE(gm, nullptr);
        board = gm->gameCtrl();
        ASSERT_NE(board, nullptr);
    }

    // Starts a level the way the menu does: the mode, the current level, then the game view.
    void playLevel(GameStage stage, int level) {
        Common::gameStage = stage;
        GameDataManager::instance().setCurLevel2(level);
        gm->showGameView();
        driver->step(2); // the tray lays its slots out
    }

    void setGuided(bool guided) { GameDataManager::instance().setIsGuided(guided); }

    // --- what is on screen ---

    Node* slot(size_t k) const { return board->_tileGroupArray.at(k); }
    TileGroupCtrl* pieceOfSlot(size_t k) const {
        Node* group = slot(k)->find("Group");
        if (group)
            return group->getComponent<TileGroupCtrl>();
        for (auto& child : board->playBoard->children())
            if (auto* g = child->getComponent<TileGroupCtrl>();
                g && g->bottomIndex == static_cast<int>(k) && child.get() != board->_tileGroupShadow)
                return g;
        return nullptr;
    }
    Node* pieceNode(size_t k) const {
        TileGroupCtrl* g = pieceOfSlot(k);
        return g ? g->node() : nullptr;
    }
    // The slot whose piece has this solution position.
    size_t slotWithSolution(int row, int col, const std::string& str = {}) const {
        for (size_t k = 0; k < board->_tileGroupArray.size(); ++k) {
            TileGroupCtrl* g = pieceOfSlot(k);
            if (g && g->resultRow == row && g->resultCol == col && (str.empty() || g->tiles().size() > 0))
                return k;
        }
        ADD_FAILURE() << "no piece solves at " << row << "," << col;
        return 0;
    }
    bool inTray(size_t k) const { return slot(k)->activeSelf() && slot(k)->find("Group") != nullptr; }
    int cell(int r, int c) const {
        return board->_mapInfoArray.at(static_cast<size_t>(r)).at(static_cast<size_t>(c));
    }
    int rows() const { return static_cast<int>(board->_mapInfoArray.size()); }
    int cols() const { return rows() ? static_cast<int>(board->_mapInfoArray[0].size()) : 0; }

    Vec2 screenOf(const Node* n) const { return driver->screenPosition(n); }

    std::vector<TileCtrl*> boardTiles() const {
        std::vector<TileCtrl*> out;
        for (auto& child : board->playBoard->children())
            if (auto* t = child->getComponent<TileCtrl>())
                out.push_back(t);
        return out;
    }

    // The centre of a board cell on screen, read from the board's tiles (or, in a picture level,
    // from the picture, which covers the board's cells exactly). Cells without a tile are found
    // from a tile's place and size.
    Vec2 cellScreen(int r, int c) const {
        auto tiles = boardTiles();
        if (!tiles.empty()) {
            for (TileCtrl* t : tiles)
                if (t->row == r && t->col == c)
                    return driver->screenCenter(t->node());
            TileCtrl* ref = tiles.front();
            engine::Rect rect = driver->screenRect(ref->node());
            Vec2 at = rect.center();
            return {at.x + static_cast<float>(c - ref->col) * rect.width,
                    at.y - static_cast<float>(r - ref->row) * rect.height};
        }
        engine::Rect picture = driver->screenRect(board->playBoard);
        float cw = picture.width / static_cast<float>(cols()),
              ch = picture.height / static_cast<float>(rows());
        return {picture.x + (static_cast<float>(c) + 0.5f) * cw,
                picture.y + picture.height - (static_cast<float>(r) + 0.5f) * ch};
    }

    // --- the player ---

    // Swipes the tray sideways, holding still before letting go so it does not fling, until the
    // slot lies inside the tray's view.
    bool bringIntoView(size_t k) {
        Node* viewport = board->bottomBoardContentTransform->parent();
        engine::ScrollRect* scroll = board->trayScroll();
        for (int attempt = 0; attempt < 12; ++attempt) {
            engine::Rect view = driver->screenRect(viewport);
            engine::Rect s = driver->screenRect(slot(k));
            if (s.x >= view.x - 0.5f && s.x + s.width <= view.x + view.width + 0.5f)
                return true;
            float want = (view.x + view.width * 0.5f) - (s.x + s.width * 0.5f);
            float dx = std::clamp(want, -view.width * 0.7f, view.width * 0.7f);
            Vec2 from{view.x + view.width * 0.5f - dx * 0.5f, view.y + view.height * 0.5f};
            driver->press(from);
            driver->step();
            const int moves = 8;
            for (int i = 1; i <= moves; ++i) {
                driver->move(from + Vec2(dx * static_cast<float>(i) / moves, 0.f));
                driver->step();
            }
            driver->step(8);
            driver->release(from + Vec2(dx, 0.f));
            driver->step();
            driver->stepUntil(
                [&] { return !scroll || (!scroll->isDragging() && glm::length(scroll->velocity()) < 0.5f); },
                300);
            driver->step(2);
        }
        return false;
    }

    // Presses on the slot's piece and holds still until the piece is lifted (a press on the tray
    // waits a moment, in case it is a swipe).
    bool lift(size_t k) {
        if (!bringIntoView(k))
            return false;
        liftPoint_ = screenOf(slot(k));
        driver->press(liftPoint_);
        driver->step();
        driver->stepUntil([&] { return board->_touchedTileGroup != nullptr; }, 30);
        return board->_touchedTileGroup != nullptr && board->_touchedTileGroup == pieceNode(k);
    }

    // Moves the pointer in a few frames to `to`, keeping it down.
    void dragPointer(Vec2 to, int frames = 4) {
        Vec2 from = engine::Input::pointerPosition();
        for (int i = 1; i <= frames; ++i) {
            driver->move(from + (to - from) * (static_cast<float>(i) / frames));
            driver->step();
        }
    }

    // Where the pointer has to be for the lifted piece's tiles to sit on the anchor's cells: the
    // first tile's offset from the pointer is read on screen after a first move.
    Vec2 pointerFor(size_t k, int anchorRow, int anchorCol) {
        Node* piece = pieceNode(k);
        TileGroupCtrl* g = pieceOfSlot(k);
        for (TileCtrl* t : g->tiles()) {
            if (t->isBlank)
                continue;
            Vec2 offset = screenOf(t->node()) - engine::Input::pointerPosition();
            (void)piece;
            return cellScreen(anchorRow + t->row, anchorCol + t->col) - offset;
        }
        return engine::Input::pointerPosition();
    }

    // The whole gesture: lift the slot's piece, drag it so its first layout cell lands on the
    // anchor cell, let go, and let the frame finish.
    bool dropAt(size_t k, int anchorRow, int anchorCol) {
        if (!lift(k))
            return false;
        dragPointer(liftPoint_ + Vec2(0.f, 30.f), 1);
        Vec2 target = pointerFor(k, anchorRow, anchorCol);
        dragPointer(target, 4);
        driver->step();
        driver->release(target);
        driver->step();
        // The tray closes up behind a placed piece in the next frame.
        driver->step(2);
        return true;
    }

    // Drops the piece of slot k at its solution position.
    bool solve(size_t k) {
        TileGroupCtrl* g = pieceOfSlot(k);
        return g && dropAt(k, g->resultRow, g->resultCol);
    }

    // A host answer, delivered in the next frame as a phone's would be.
    void hostSays(const std::string& method, const std::string& text = {}) {
        engine::HostInbox::post({"Nativebridge", method, text});
    }

    Node* hintButton() const { return gm->topView->find("GameIcon/BtnHint"); }
    Node* retryButton() const { return gm->topView->find("GameIcon/BtnRetry"); }
    void tap(Node* n) { driver->tap(driver->screenCenter(n)); }

    // The analytics events the host received, in order.
    using Event = testsupport::RecordedEvent;
    std::vector<Event> events() const { return testsupport::recordedEvents(*host); }
    size_t countEvent(const std::string& location) const {
        size_t n = 0;
        for (auto& e : events())
            n += e.location == location;
        return n;
    }
    bool hasEvent(const std::string& name, const std::string& location, const std::string& type) const {
        for (auto& e : events())
            if (e == Event{name, location, type})
                return true;
        return false;
    }

    std::unique_ptr<engine::TestDriver> driver;
    engine::RecordingHost* host = nullptr;
    engine::NullAudioOutput* audio = nullptr;
    GameManager* gm = nullptr;
    GameCtrl* board = nullptr;

private:
    fs::path base_;
    fs::path shipped_;
    Vec2 liftPoint_{0.f};
};

} // namespace boardtest
