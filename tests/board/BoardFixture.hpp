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

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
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
std::string mapText(const std::vector<TestLevel>& levels);

std::string piecesText(const std::vector<TestLevel>& levels);

// A level where each row of a w x h board is one piece of three cells (w must be 3).
TestLevel rowsLevel(int rows);

class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- level files ---

    void writeAsset(const std::string& relative, const std::string& content);

    // The board's own levels for both modes; unlisted expert levels get one small level.
    void useLevels(const std::vector<TestLevel>& normal, std::vector<TestLevel> expert = {});

    // A picture sheet for a genius level of `rows` board rows: ten cells per row, of which the
    // first `count` exist, and its whole-board picture of `cols` columns.
    void writePicture(int levelNumber, int rows, int cols, int count);
    void useShippedLevels();

    // --- the game ---

    void startGame(int width = 750, int height = 1334);

    // Starts a level the way the menu does: the mode, the current level, then the game view.
    void playLevel(GameStage stage, int level);
    void setGuided(bool guided) { GameDataManager::instance().setIsGuided(guided); }

    // --- what is on screen ---

    Node* slot(size_t k) const { return board->_tileGroupArray.at(k); }
    TileGroupCtrl* pieceOfSlot(size_t k) const;
    Node* pieceNode(size_t k) const {
        TileGroupCtrl* g = pieceOfSlot(k);
        return g ? g->node() : nullptr;
    }
    // The slot whose piece has this solution position.
    size_t slotWithSolution(int row, int col, const std::string& str = {}) const;
    bool inTray(size_t k) const { return slot(k)->activeSelf() && slot(k)->find("Group") != nullptr; }
    int cell(int r, int c) const {
        return board->_mapInfoArray.at(static_cast<size_t>(r)).at(static_cast<size_t>(c));
    }
    int rows() const { return static_cast<int>(board->_mapInfoArray.size()); }
    int cols() const { return rows() ? static_cast<int>(board->_mapInfoArray[0].size()) : 0; }

    Vec2 screenOf(const Node* n) const { return driver->screenPosition(n); }

    std::vector<TileCtrl*> boardTiles() const;

    // The centre of a board cell on screen, read from the board's tiles (or, in a picture level,
    // from the picture, which covers the board's cells exactly). Cells without a tile are found
    // from a tile's place and size.
    Vec2 cellScreen(int r, int c) const;

    // --- the player ---

    // Swipes the tray sideways, holding still before letting go so it does not fling, until the
    // slot lies inside the tray's view.
    bool bringIntoView(size_t k);

    // Presses on the slot's piece and holds still until the piece is lifted (a press on the tray
    // waits a moment, in case it is a swipe).
    bool lift(size_t k);

    // Moves the pointer in a few frames to `to`, keeping it down.
    void dragPointer(Vec2 to, int frames = 4);

    // Where the pointer has to be for the lifted piece's tiles to sit on the anchor's cells: the
    // first tile's offset from the pointer is read on screen after a first move.
    Vec2 pointerFor(size_t k, int anchorRow, int anchorCol);

    // The whole gesture: lift the slot's piece, drag it so its first layout cell lands on the
    // anchor cell, let go, and let the frame finish.
    bool dropAt(size_t k, int anchorRow, int anchorCol);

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
    size_t countEvent(const std::string& location) const;
    bool hasEvent(const std::string& name, const std::string& location, const std::string& type) const;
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
