// Tween costs: stepping 10,000 float tweens (ours beside tweeny's), and one whole engine frame of
// a 2,000-node tree with 1,000 tweens running.
#include "engine/tween/Tweens.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/TweenManager.hpp"
#include "engine/ui/Image.hpp"

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kFloatTweens = 10000;
// Long enough that no tween ends however many iterations the benchmark runs.
constexpr float kLongSeconds = 100000.f;
constexpr float kFrame = 1.f / 60.f;

// Seconds of one tween's step, shown with an SI prefix ("18.4n" is 18.4 ns).
void reportPerTween(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kFloatTweens);
    state.counters["per_tween"] = benchmark::Counter(
        kFloatTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OurFloatTweensStep(benchmark::State& state) {
    TestDriver driver;
    std::vector<float> values(kFloatTweens, 0.f);
    for (int i = 0; i < kFloatTweens; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tweens::to([v] { return *v; }, [v](float x) { *v = x; }, 1.f, kLongSeconds + i);
    }
    TweenManager& manager = driver.engine().service<TweenManager>();
    manager.step(kFrame); // first updates read the start values
    for (auto _ : state) {
        manager.step(kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    reportPerTween(state);
}
BENCHMARK(BM_OurFloatTweensStep);

void BM_TweenyFloatTweensStep(benchmark::State& state) {
    std::vector<float> values(kFloatTweens, 0.f);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kFloatTweens);
    for (int i = 0; i < kFloatTweens; ++i)
        tweens.push_back(tweeny::from(0.f)
                             .to(1.f)
                             .during(static_cast<int>(kLongSeconds * 1000.f) + i)
                             .via(tweeny::easing::quadraticOut));
    const int frameMs = 16;
    for (auto _ : state) {
        for (size_t i = 0; i < tweens.size(); ++i)
            values[i] = tweens[i].step(frameMs);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    reportPerTween(state);
}
BENCHMARK(BM_TweenyFloatTweensStep);

// 40 panels of 49 items under one canvas: 2,001 nodes. A thousand items spread over them are
// animated by moves, scales, rotations and image fades that loop back and forth for ever.
void BM_EngineFrameWithThousandTweens(benchmark::State& state) {
    TestDriver driver;
    Node* canvas = driver.world().createRoot("Canvas");
    std::vector<Node*> items;
    for (int p = 0; p < 40; ++p) {
        Node* panel = canvas->createChild("Panel" + std::to_string(p));
        panel->setLocalPosition({static_cast<float>(p * 10 - 200), 0.f, 0.f});
        for (int i = 0; i < 49; ++i) {
            Node* item = panel->createChild("Item" + std::to_string(i));
            item->addComponent<Image>();
            items.push_back(item);
        }
    }
    constexpr int kTweens = 1000;
    for (int k = 0; k < kTweens; ++k) {
        Node* n = items[static_cast<size_t>(k) * items.size() / kTweens];
        switch (k % 4) {
        case 0:
            Tweens::localMove(n, {30.f, 40.f, 0.f}, 1.5f).setLoops(-1, LoopType::Yoyo);
            break;
        case 1:
            Tweens::scale(n, 1.2f, 1.f).setLoops(-1, LoopType::Yoyo);
            break;
        case 2:
            Tweens::localRotate(n, {0.f, 0.f, 40.f}, 1.f)
                .setEase(Ease::InOutSine)
                .setLoops(-1, LoopType::Yoyo);
            break;
        default:
            Tweens::fade(n->getComponent<Image>(), 0.2f, 0.7f).setLoops(-1, LoopType::Yoyo);
            break;
        }
    }
    driver.step();
    for (auto _ : state)
        driver.step();
    state.counters["tweens"] = Tweens::activeCount();
    state.counters["nodes"] = static_cast<double>(items.size() + 41);
}
BENCHMARK(BM_EngineFrameWithThousandTweens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
