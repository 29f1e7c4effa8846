// board_shots: draws the game scene with the real SDL2 renderer and writes screenshots of the
// board: a new player's first level with its guide, a level in the middle of a drag (a piece lifted, its
// shadow on the board), a picture level half done, and a won level during its light sweep.
//   board_shots --out FOLDER [--size WxH]
#include "board/GameCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/backend/sdl/PngFile.hpp"
#include "engine/backend/sdl/SdlBackend.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Host.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Input;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// Game time moves only when step is called, so what a picture shows depends on how many frames ran
// before save. The class keeps references to the engine and the backend, so both must outlive it.
class Shots {
public:
    Shots(engine::Engine& engine, engine::SdlBackend& backend, std::string out)
        : engine_(engine), backend_(backend), out_(std::move(out)) {}

    // Each frame advances a fixed sixtieth of a second whatever the real time taken: step(40) is
    // two thirds of a second of play on a fast or a slow machine.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine_.step(1.f / 60.f);
    }
    // One event per frame: the event is queued first and the step then lets the game handle it
    // before the next one arrives.
    void pointer(Input::EventKind kind, Vec2 at) {
        engine_.input().queue({kind, at});
        step();
    }
    bool save(const std::string& name) {
        auto picture = backend_.capture({0.f, 0.f, static_cast<float>(backend_.pixelWidth()),
                                         static_cast<float>(backend_.pixelHeight())});
        std::string why;
        std::string path = (fs::path(out_) / name).string();
        // When the capture itself fails, save is not called and `why` stays empty, so the message
        // ends without a reason.
        if (!picture || !engine::PngFile::save(*picture, path, &why)) {
            std::fprintf(stderr, "board_shots: %s not written: %s\n", path.c_str(), why.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        return true;
    }

    GameCtrl* board() const { return GameManager::instance()->gameCtrl(); }

    void start(GameStage stage, int level) {
        Common::gameStage = stage;
        GameDataManager::instance().setCurLevel2(level);
        GameManager::instance()->showGameView();
        step(3);
    }
    // Sets every other piece down at its solution, as if the player had done so.
    void placeHalf() {
        GameCtrl* b = board();
        // With five slots this fills from 0, 2 and 4 and leaves 1 and 3 in the tray. A slot with
        // no "Group" child is passed over.
        for (size_t k = 0; k < b->_tileGroupArray.size(); k += 2)
            if (Node* group = b->_tileGroupArray[k]->find("Group")) {
                auto* g = group->getComponent<TileGroupCtrl>();
                b->putTilesGroupToMap(group, RowAndCol::make(g->resultRow, g->resultCol), false);
            }
        step(3);
    }
    // The first piece whose slot lies inside the tray's view.
    Node* visibleSlot() const {
        GameCtrl* b = board();
        Node* viewport = b->bottomBoardContentTransform->parent();
        // The view's left and right edges are turned into screen coordinates, so that they can be
        // compared with the slots' positions below.
        Vec2 lo = engine::Camera::worldToScreen(viewport->transformPoint({viewport->rect().x, 0.f, 0.f}));
        Vec2 hi = engine::Camera::worldToScreen(
            viewport->transformPoint({viewport->rect().x + viewport->rect().width, 0.f, 0.f}));
        for (Node* slot : b->_tileGroupArray) {
            Vec2 at = engine::Camera::worldToScreen(slot->position());
            // The slot's position must lie more than 40 pixels inside both edges, so a press there
            // lands within the view. Only x is compared. With no such slot the result is null,
            // which liftOverTheBoard checks.
            if (slot->activeSelf() && slot->find("Group") && at.x > lo.x + 40.f && at.x < hi.x - 40.f)
                return slot;
        }
        return nullptr;
    }
    // Lifts a piece and holds it a third of a cell off its solution, over the board.
    bool liftOverTheBoard() {
        Node* slot = visibleSlot();
        if (!slot)
            return false;
        Node* piece = slot->find("Group");
        auto* g = piece->getComponent<TileGroupCtrl>();
        Vec2 at = engine::Camera::worldToScreen(slot->position());
        pointer(Input::EventKind::PointerDown, at);
        step();
        pointer(Input::EventKind::PointerMove, at + Vec2(0.f, 60.f));
        step(); // the move lifts the piece; the next frame brings it above the finger
        GameCtrl* b = board();
        Node* first = piece->child(0);
        // Measured only after the lift, because the piece no longer sits where it was pressed.
        // This is the distance from the finger to the piece's first tile, and it holds for the
        // rest of the drag.
        Vec2 offset = engine::Camera::worldToScreen(first->position()) - Input::pointerPosition();
        // Columns add to x and rows subtract from y: a solution at row 2, column 3 lies three tile
        // widths right of and two tile heights below the board's first cell.
        Vec3 cell = b->playBoard->transformPoint(
            {b->_playBoardPos.x + b->_tileSize.width * static_cast<float>(g->resultCol),
             b->_playBoardPos.y - b->_tileSize.height * static_cast<float>(g->resultRow), 0.f});
        // Taking the offset away gives the place for the finger, not for the tile. The shift is
        // 0.3 of a cell right and down, and the scale factor turns board units into pixels: a tile
        // 100 units wide at scale 1.5 shifts by 45 pixels.
        Vec2 target = engine::Camera::worldToScreen(cell) - offset +
                      Vec2(b->_tileSize.width, -b->_tileSize.height) * (0.3f * engine::Screen::scaleFactor());
        // Eight moves, a frame each, carry the finger along a straight line: i = 4 is halfway and
        // i = 8 is exactly the target.
        for (int i = 1; i <= 8; ++i)
            pointer(Input::EventKind::PointerMove, at + (target - at) * (static_cast<float>(i) / 8.f));
        step(4);
        // True only if the board still holds this very piece after the moves.
        return b->_touchedTileGroup == piece;
    }
    void letGo() {
        // Released where the pointer already is, so letting go adds no movement.
        pointer(Input::EventKind::PointerUp, Input::pointerPosition());
        step(2);
    }
    int pickLevel(bool genius, size_t minPieces) const {
        // Changes the global stage although the method is const; the stage stays easy after the
        // call.
        Common::gameStage = GameStage::eEasy;
        for (int level = 0; level < Common::levelCount(GameStage::eEasy); ++level) {
            auto tiles = GameDataManager::instance().getTilesByLevel(level);
            if (tiles && tiles->size() >= minPieces && Common::isInGeniusLevelArray(level) == genius)
                return level;
        }
        // When no level matches, a fixed index is returned that has not been checked against
        // minPieces.
        return genius ? 1 : 0;
    }

private:
    engine::Engine& engine_;
    engine::SdlBackend& backend_;
    std::string out_;
};

} // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    int width = 750, height = 1334;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option counts only with its value behind it, which the extra ++i consumes. A size
        // must give both numbers: "750x1334" passes, "750" ends in the usage text and exit code 2.
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2)
            ++i;
        else {
            std::fprintf(stderr, "usage: board_shots --out FOLDER [--size WxH]\n");
            return 2;
        }
    }
    fs::create_directories(out);
    // The process id keeps runs at the same time from sharing preferences.
    fs::path prefs = fs::temp_directory_path() / ("board-shots-" + std::to_string(::getpid()));
    fs::create_directories(prefs);
    // A failed picture sets this to 1 but the remaining pictures are still attempted.
    int status = 0;
    {
        engine::SdlBackendOptions options;
        options.width = width;
        options.height = height;
        options.title = "Board shots";
        auto window = engine::SdlBackend::open(options);
        if (!window)
            return 1;
        // Taken before the window is moved into the engine, since `window` can't be used
        // afterwards; the engine then owns the backend.
        engine::SdlBackend& backend = *window;
        engine::Engine engine(std::move(window));
        engine.setWindowSize(backend.pixelWidth(), backend.pixelHeight());
        GameStart start;
        start.services.prefsPath = (prefs / "prefs.db").string();
        start.scene = "GameScene";
        if (!startGame(engine, std::move(start)))
            return 1;
        // Must come before pickLevel, which searches the levels' tiles.
        GameDataManager::instance().loadGameLevelData();
        Shots shots(engine, backend, out);
        shots.step();
        BridgeManager::initAds();

        const std::string size =
            std::to_string(backend.pixelWidth()) + "x" + std::to_string(backend.pixelHeight());
        // A new player's first level: the guide outlines its first piece's cells.
        shots.start(GameStage::eEasy, 0);
        shots.step(20);
        if (!shots.save("board-guide-" + size + ".png"))
            status = 1;
        // Set only after the guide's picture is saved, so that the later levels open without the
        // guide.
        GameDataManager::instance().setIsGuided(true);
        // At least eight pieces, so that after placeHalf some remain in the tray to lift: of
        // eight, slots 1, 3, 5 and 7.
        shots.start(GameStage::eEasy, shots.pickLevel(false, 8));
        shots.placeHalf();
        bool lifted = shots.liftOverTheBoard();
        // Read while the piece is still held, before letGo ends the drag.
        bool shadow = shots.board()->_tileGroupShadow && shots.board()->_tileGroupShadow->activeSelf();
        if (!lifted || !shadow) {
            std::fprintf(stderr, "board_shots: no piece held with its shadow (lifted %d, shadow %d)\n",
                         lifted, shadow);
            status = 1;
        }
        if (!shots.save("board-drag-" + size + ".png"))
            status = 1;
        shots.letGo();

        shots.start(GameStage::eEasy, shots.pickLevel(true, 6));
        shots.placeHalf();
        if (!shots.save("board-picture-" + size + ".png"))
            status = 1;

        // A won level in the middle of its light sweep, fireworks up.
        shots.start(GameStage::eHard, 0);
        GameCtrl* b = shots.board();
        for (Node* slot : b->_tileGroupArray)
            if (Node* group = slot->find("Group")) {
                auto* g = group->getComponent<TileGroupCtrl>();
                b->putTilesGroupToMap(group, RowAndCol::make(g->resultRow, g->resultCol), false);
            }
        shots.step(40);
        // The paused state is taken as the sign of the win.
        if (Common::gState != GameState::ePause) {
            std::fprintf(stderr, "board_shots: the full board did not win\n");
            status = 1;
        }
        if (!shots.save("board-win-" + size + ".png"))
            status = 1;
    }
    // Runs after the block above has closed the engine and its window, and so does SDL_Quit.
    fs::remove_all(prefs);
    SDL_Quit();
    return status;
}
