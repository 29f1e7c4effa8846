// levels: loading and parsing the four level files, slicing out every level's map and pieces,
// and proving every shipped level with the exact-cover solver.
#include "engine/resources/Resources.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "solver/LevelSolver.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void useSourceAssets() {
    engine::Resources::setRoot(std::string(GAME_SOURCE_DIR) + "/assets");
}

// From the files on disk each time: the loader's cache is emptied first.
void BM_LoadAndParseLevelFiles(benchmark::State& state) {
    useSourceAssets();
    for (auto _ : state) {
        engine::Resources::clearCache();
        GameDataManager store;
        store.loadGameLevelData();
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_LoadAndParseLevelFiles)->Unit(benchmark::kMicrosecond);

// getMapByLevel and getTilesByLevel for all 111 levels of both modes.
void BM_MapAndPiecesOfEveryLevel(benchmark::State& state) {
    useSourceAssets();
    GameDataManager store;
    store.loadGameLevelData();
    for (auto _ : state) {
        for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
            Common::gameStage = stage;
            for (int level = 0; level < Common::levelCount(stage); ++level) {
                auto map = store.getMapByLevel(level);
                auto pieces = store.getTilesByLevel(level);
                benchmark::DoNotOptimize(map);
                benchmark::DoNotOptimize(pieces);
            }
        }
    }
    Common::gameStage = GameStage::eEasy;
    state.SetItemsProcessed(state.iterations() * 111);
}
BENCHMARK(BM_MapAndPiecesOfEveryLevel)->Unit(benchmark::kMicrosecond);

struct Level {
    MapMatrix map;
    std::vector<TileDataItem> pieces;
};

std::vector<Level> allLevels() {
    useSourceAssets();
    GameDataManager store;
    store.loadGameLevelData();
    std::vector<Level> levels;
    for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
        Common::gameStage = stage;
        for (int level = 0; level < Common::levelCount(stage); ++level)
            levels.push_back({*store.getMapByLevel(level), *store.getTilesByLevel(level)});
    }
    Common::gameStage = GameStage::eEasy;
    return levels;
}

// The whole proof of the test: the stored solution checked and the solutions counted (capped).
void BM_ProveEveryLevel(benchmark::State& state) {
    const std::vector<Level> levels = allLevels();
    for (auto _ : state) {
        std::uint64_t solutions = 0;
        for (const Level& level : levels)
            solutions += LevelSolver::analyse(level.map, level.pieces, 10000).solutions;
        benchmark::DoNotOptimize(solutions);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(levels.size()));
}
BENCHMARK(BM_ProveEveryLevel)->Unit(benchmark::kMillisecond);

// The hardest single level to count, for scale.
void BM_ProveHardestLevel(benchmark::State& state) {
    const std::vector<Level> levels = allLevels();
    const Level& last = levels.back(); // the last expert level
    for (auto _ : state)
        benchmark::DoNotOptimize(LevelSolver::analyse(last.map, last.pieces, 10000));
}
BENCHMARK(BM_ProveHardestLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
