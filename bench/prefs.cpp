// prefs: the cost of one preference read and one durable write on a real file, and of the
// bool-list text the progress store writes for 90 levels.
#include "engine/platform/Prefs.hpp"
#include "engine/core/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A store in a fresh temporary folder, removed afterwards.
struct TempStore {
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        prefs = std::make_unique<engine::Prefs>((folder / "prefs.sqlite").string());
    }
    ~TempStore() {
        prefs.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::unique_ptr<engine::Prefs> prefs;
};

std::string boolList(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i ? "|False" : "False";
    return text;
}

void BM_GetInt(benchmark::State& state) {
    TempStore store;
    store.prefs->setInt("coins", 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.prefs->getInt("coins"));
}
BENCHMARK(BM_GetInt);

void BM_GetMissingKey(benchmark::State& state) {
    TempStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.prefs->getInt("deduplication"));
}
BENCHMARK(BM_GetMissingKey);

void BM_GetBoolListText(benchmark::State& state) {
    TempStore store;
    store.prefs->setString("isEasyWin", boolList(90));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.prefs->getString("isEasyWin"));
}
BENCHMARK(BM_GetBoolListText);

// Every write syncs the log to disk before it returns: this is the price of durability.
void BM_SetIntDurable(benchmark::State& state) {
    TempStore store;
    std::int32_t i = 0;
    for (auto _ : state)
        store.prefs->setInt("coins", ++i);
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_SetBoolListTextDurable(benchmark::State& state) {
    TempStore store;
    // Two lists in turn: SQLite skips a write that leaves the row as it was.
    std::string lists[2] = {boolList(90), "True|" + boolList(89)};
    int i = 0;
    for (auto _ : state)
        store.prefs->setString("isEasyWin", lists[i ^= 1]);
}
BENCHMARK(BM_SetBoolListTextDurable)->Unit(benchmark::kMicrosecond);

void BM_OpenWithIntegrityCheck(benchmark::State& state) {
    TempStore store;
    for (int i = 0; i < 40; ++i)
        store.prefs->setInt("key" + std::to_string(i), i);
    std::string path = (store.folder / "prefs.sqlite").string();
    store.prefs.reset();
    for (auto _ : state)
        engine::Prefs opened(path);
}
BENCHMARK(BM_OpenWithIntegrityCheck)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
