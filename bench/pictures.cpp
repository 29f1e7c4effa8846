// A picture level's pictures as a level start loads them: the shipped board picture and picture
// sheet of level 3 (5 x 5 cells, drawn for the largest phone: 1345 x 1365 and 2690 x 1365
// pixels), decoded for a screen that shows a cell unit at the argument's pixels (hundredths):
// 384 a 1440-wide phone, 288 a 1080 x 2340 one, 144 a 1080 x 1920 window, 60 the desktop's
// default 450 x 800 window. The counter kept_MB is what stays decoded: the board picture, the
// sheet and its cells.
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

void BM_PictureLevelDecoded(benchmark::State& state) {
    Log::setPrinting(false);
    Resources::setRoot(GAME_SOURCE_DIR "/assets");
    const float pixelsPerUnit = static_cast<float>(state.range(0)) / 100.f;
    size_t kept = 0;
    for (auto _ : state) {
        Resources::clearCache();
        const SpritePtr board = Resources::loadSprite("GeniusImages/3-2", Vec2(350.f, 355.f) * pixelsPerUnit);
        const auto sheet = Resources::loadSheet("GeniusImages/3-1", Vec2(70.f, 71.f) * pixelsPerUnit);
        if (!board || sheet.size() != 50) {
            state.SkipWithError("level 3's pictures did not load");
            break;
        }
        // The cells tile the whole sheet, which stays decoded beside them.
        size_t cells = 0;
        for (const SpritePtr& cell : sheet)
            cells += cell->texture->pixels.size();
        kept = board->texture->pixels.size() + 2 * cells;
        benchmark::DoNotOptimize(sheet.data());
    }
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
    Resources::clearCache();
}
BENCHMARK(BM_PictureLevelDecoded)
    ->ArgName("px_per_unit_x100")
    ->Arg(384)
    ->Arg(288)
    ->Arg(144)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
