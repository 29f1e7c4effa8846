// Board costs: building the largest shipped level with GameCtrl::init, and one frame of dragging
// a piece over the board (the pointer move and the drop-preview check).
#include "board/GameCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/ui/EventSystem.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The game scene with the shipped levels on a headless 750 x 1334 screen, the player past the
// guide, preferences in a temporary folder.
class BoardBench {
public:
    BoardBench() {
        folder_ = fs::temp_directory_path() / ("board-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        engine::Log::setPrinting(false);
        engine::Resources::setRoot(std::string(GAME_SOURCE_DIR) + "/assets");
        engine::Prefs::open((folder_ / "prefs.db").string());
        GameDataManager::instance().loadGameLevelData();
        GameDataManager::instance().setIsGuided(true);
        driver = std::make_unique<engine::TestDriver>(750, 1334);
        GameStart start;
        start.scene = "GameScene";
        startGame(driver->engine(), std::move(start));
        driver->step();
        BridgeManager::initAds();
        board = GameManager::instance()->gameCtrl();
    }
    ~BoardBench() {
        driver.reset();
        engine::Prefs::close();
        fs::remove_all(folder_);
    }

    // The level of the mode with the most cells and pieces.
    static std::pair<GameStage, int> largestLevel() {
        std::pair<GameStage, int> best{GameStage::eEasy, 0};
        size_t most = 0;
        for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
            Common::gameStage = stage;
            for (int level = 0; level < Common::levelCount(stage); ++level) {
                auto map = GameDataManager::instance().getMapByLevel(level);
                auto tiles = GameDataManager::instance().getTilesByLevel(level);
                if (!map || !tiles || map->empty())
                    continue;
                size_t size = map->size() * (*map)[0].size() + tiles->size() * 9;
                if (size > most)
                    most = size, best = {stage, level};
            }
        }
        return best;
    }

    std::unique_ptr<engine::TestDriver> driver;
    GameCtrl* board = nullptr;

private:
    fs::path folder_;
};

// GameCtrl::init as the game view calls it: open bookkeeping (one preference write), the map
// and pieces read, the board tiles and the tray filled.
void BM_InitLargestLevel(benchmark::State& state) {
    BoardBench b;
    auto [stage, level] = BoardBench::largestLevel();
    Common::gameStage = stage;
    for (auto _ : state)
        b.board->init(level);
    state.SetLabel(std::string(stage == GameStage::eEasy ? "normal" : "expert") + " level index " +
                   std::to_string(level) + ", " + std::to_string(b.board->playBoard->childCount()) +
                   " cells, " + std::to_string(b.board->_tileGroupArray.size()) + " pieces");
}
BENCHMARK(BM_InitLargestLevel)->Unit(benchmark::kMicrosecond);

// The same build with the tray hidden, as the menu's preview does it: no bookkeeping, no write.
void BM_InitLargestLevelPreview(benchmark::State& state) {
    BoardBench b;
    auto [stage, level] = BoardBench::largestLevel();
    Common::gameStage = stage;
    b.board->bottomBoardContentTransform->parent()->parent()->setActive(false);
    for (auto _ : state)
        b.board->init(level);
}
BENCHMARK(BM_InitLargestLevelPreview)->Unit(benchmark::kMicrosecond);

// Lifts the piece of the largest level's first slot and returns the screen point it was lifted at.
// A press on a tray piece that does not move lifts it only after a short hold, so the frames are
// stepped until the piece is held. False (the benchmark skipped with an error) if it never is.
bool liftFirst(BoardBench& b, benchmark::State& state, engine::Vec2* at = nullptr) {
    auto [stage, level] = BoardBench::largestLevel();
    Common::gameStage = stage;
    GameDataManager::instance().setCurLevel2(level);
    GameManager::instance()->showGameView();
    b.driver->step(2);
    if (b.board->_tileGroupArray.empty()) {
        state.SkipWithError("the largest level has no tray piece");
        return false;
    }
    engine::Node* slot = b.board->_tileGroupArray.front();
    const engine::Vec2 press = b.driver->screenPosition(slot);
    b.driver->press(press);
    if (!b.driver->stepUntil([&] { return b.board->_touchedTileGroup != nullptr; }, 120)) {
        state.SkipWithError("the first tray piece was not lifted");
        return false;
    }
    if (at)
        *at = press;
    return true;
}

// One whole engine frame of dragging: the pointer moves, the piece follows, every fifth frame
// the preview is checked; frames alternate between two board positions.
void BM_DragFrame(benchmark::State& state) {
    BoardBench b;
    if (!liftFirst(b, state))
        return;
    engine::Vec2 over =
        engine::Camera::worldToScreen(b.board->playBoard->position()) - engine::Vec2(0.f, 200.f);
    bool flip = false;
    for (auto _ : state) {
        b.driver->move((flip = !flip) ? over : over + engine::Vec2(35.f, 0.f));
        b.driver->step();
    }
    state.SetLabel(b.board->_touchedTileGroup ? "piece held" : "NO PIECE HELD");
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMicrosecond);

// The board's own share of a dragging frame with the preview checked every time: onTouchMoved
// with the shadow counter one short of its check, the piece held over cells where it fits (its
// solution, and a third of a cell beside it, so the shadow is moved on every call).
void BM_DragMoveWithShadowCheck(benchmark::State& state) {
    BoardBench b;
    if (!liftFirst(b, state))
        return;
    GameCtrl* board = b.board;
    engine::Node* piece = board->_touchedTileGroup;
    auto* g = piece->getComponent<TileGroupCtrl>();
    engine::Input& input = b.driver->engine().input();
    // Where the pointer puts the first tile on its solution cell: the pivot is held 200 units
    // above the pointer, and the first tile sits at a fixed offset from the pivot.
    engine::Vec3 cell = board->playBoard->transformPoint(
        {board->_playBoardPos.x + board->_tileSize.width * static_cast<float>(g->resultCol),
         board->_playBoardPos.y - board->_tileSize.height * static_cast<float>(g->resultRow), 0.f});
    engine::Vec3 firstFromPivot = piece->child(0)->position() - piece->position();
    engine::Vec2 home = engine::Camera::worldToScreen(cell - firstFromPivot - engine::Vec3(0.f, 200.f, 0.f));
    engine::Vec2 beside =
        home + engine::Vec2(board->_tileSize.width / 3.f * engine::Screen::scaleFactor(), 0.f);
    bool flip = false;
    for (auto _ : state) {
        input.position = (flip = !flip) ? home : beside;
        board->checkShadowFrames = 4;
        board->onTouchMoved();
    }
    state.SetLabel(board->_tileGroupShadow && board->_tileGroupShadow->activeSelf() ? "shadow shown"
                                                                                    : "NO SHADOW");
}
BENCHMARK(BM_DragMoveWithShadowCheck)->Unit(benchmark::kMicrosecond);

// For comparison: the same scene and level in a frame without any pointer.
void BM_IdleFrame(benchmark::State& state) {
    BoardBench b;
    auto [stage, level] = BoardBench::largestLevel();
    Common::gameStage = stage;
    GameDataManager::instance().setCurLevel2(level);
    GameManager::instance()->showGameView();
    b.driver->step(2);
    for (auto _ : state)
        b.driver->step();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// The event system's share: one raycast of the pointer through the same scene.
void BM_RaycastOverTheBoard(benchmark::State& state) {
    BoardBench b;
    if (!liftFirst(b, state))
        return;
    engine::Vec2 over = engine::Camera::worldToScreen(b.board->playBoard->position());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::EventSystem::raycast(b.driver->world(), over));
}
BENCHMARK(BM_RaycastOverTheBoard)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
