// Scene file costs: building a level list of 90 template instances from JSON, a template from a
// cold cache, a picture sheet decoded and cut, and the cached lookups the board makes per level.
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/SceneLoader.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A private assets folder: a level item template, a list scene of 90 items and a 700x710 sheet.
struct BenchAssets {
    // The process id keeps two runs at the same time from sharing, and deleting, one folder.
    fs::path root = fs::temp_directory_path() / ("scene-bench-" + std::to_string(::getpid()));

    BenchAssets() {
        fs::create_directories(root / "prefabs");
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "GeniusImages");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can load it.
        std::ofstream(root / "prefabs/LevelItem.json") << R"({
            "rect": {"size": [120, 120]},
            "components": [{"type": "Image", "color": "#ffffff"}, {"type": "Button"}],
            "children": [
                {"name": "Label", "components": [{"type": "Text", "text": "1", "fontSize": 40}]},
                {"name": "Lock", "components": [{"type": "Image"}]},
                {"name": "Done", "active": false, "components": [{"type": "Image"}]}
            ]})";
        std::string items;
        // A comma goes before every item but the first, since JSON allows none at the end. Names
        // count from 0 and label texts from 1: the first item is Item0 with the text 1.
        for (int i = 0; i < 90; ++i)
            items += std::string(i ? "," : "") + R"({"template": "prefabs/LevelItem", "name": "Item)" +
                     std::to_string(i) +
                     R"(", "overrides": {"Label": {"components": [{"type": "Text", "text": ")" +
                     std::to_string(i + 1) + "\"}]}}}";
        std::ofstream(root / "scenes/List.json")
            << R"({"roots": [{"name": "Canvas", "children": [{"name": "Content", "components": [
                 {"type": "GridLayoutGroup", "cellSize": [120, 120], "columns": 5}], "children": [)"
            << items << "]}]}]}";
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 700, 710, 32, SDL_PIXELFORMAT_RGBA32);
        // The pitch is in bytes, so it is divided by 4 to index 32-bit pixels. The largest sum,
        // 699 * 7 + 709 * 13 = 14110, fits well below the top byte, so the 0xff there stays intact
        // for every pixel.
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = 0xff000000u | Uint32(x * 7 + y * 13);
        IMG_SavePNG(s, (root / "GeniusImages/1-1.png").c_str());
        SDL_FreeSurface(s);
        // Ten columns and ten rows cut the 700x710 picture into 100 parts of 70x71, the count that
        // BM_SheetDecodedAndCut checks.
        std::ofstream(root / "GeniusImages/1-1.sheet.json") << R"({"columns": 10, "rows": 10})";
        Resources::setRoot(root.string());
        Log::setPrinting(false);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~BenchAssets() {
        Resources::clearCache();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The folder is made on the first call and removed at program exit. Each benchmark must call this
// before loading anything, because the constructor also sets the resource root.
BenchAssets& assets() {
    static BenchAssets a;
    return a;
}

void BM_BuildListSceneOf90Instances(benchmark::State& state) {
    assets();
    TestDriver d;
    // Loaded ahead of the loop, so that the first pass does not pay for reading the template.
    Resources::loadTemplate("prefabs/LevelItem");
    for (auto _ : state) {
        // The result is a local of the loop body, so its destruction is timed along with the
        // build.
        LoadResult r = SceneLoader::loadScene("List");
        if (!r.ok())
            state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.roots.data());
    }
}
BENCHMARK(BM_BuildListSceneOf90Instances)->Unit(benchmark::kMicrosecond);

void BM_TemplateFromColdCache(benchmark::State& state) {
    assets();
    for (auto _ : state) {
        // Without this only the first pass would read the file, and the rest would time a cache
        // lookup.
        Resources::clearCache();
        benchmark::DoNotOptimize(Resources::loadTemplate("prefabs/LevelItem"));
    }
}
BENCHMARK(BM_TemplateFromColdCache)->Unit(benchmark::kMicrosecond);

void BM_SheetDecodedAndCut(benchmark::State& state) {
    assets();
    for (auto _ : state) {
        Resources::clearCache();
        auto sheet = Resources::loadSheet("GeniusImages/1-1");
        if (sheet.size() != 100)
            state.SkipWithError("sheet not cut into 100");
        benchmark::DoNotOptimize(sheet.data());
    }
}
BENCHMARK(BM_SheetDecodedAndCut)->Unit(benchmark::kMillisecond);

void BM_CachedSheetLookup(benchmark::State& state) {
    assets();
    // This untimed load fills the cache, so the loop sees only hits.
    Resources::loadSheet("GeniusImages/1-1");
    for (auto _ : state)
        benchmark::DoNotOptimize(Resources::loadSheet("GeniusImages/1-1").size());
}
BENCHMARK(BM_CachedSheetLookup);

} // namespace

BENCHMARK_MAIN();
