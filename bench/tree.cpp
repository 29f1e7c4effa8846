// Node tree costs: copying a level list of 90 items from a template, and world matrices.
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Stands in for an item controller: scene references into its own subtree.
class ItemLinks : public ComponentOf<ItemLinks> {
public:
    static constexpr const char* kClassName = "ItemLinks";
    Node* label = nullptr;
    Node* lock = nullptr;
    Node* stars = nullptr;
    int level = 0;
    // The names and references given here are all a visitor learns of this component, so a new
    // member needs its own line to be visited.
    void fields(FieldVisitor& v) override {
        v.field("label", label);
        v.field("lock", lock);
        v.field("stars", stars);
        v.field("level", level);
    }
};

// Builds eight nodes: the item, its four children and three stars. The links point into this same
// tree, so they stay valid only as long as the returned owner keeps it.
std::unique_ptr<Node> makeItemTemplate() {
    auto item = std::make_unique<Node>("LevelItem");
    item->setSizeDelta({120, 120});
    auto* links = item->addComponent<ItemLinks>();
    links->label = item->createChild("Label");
    links->lock = item->createChild("Lock");
    links->stars = item->createChild("Stars");
    for (int i = 0; i < 3; ++i)
        links->stars->createChild("Star");
    item->createChild("Done");
    return item;
}

void BM_InstantiateNinetyItems(benchmark::State& state) {
    TestDriver d;
    auto tpl = makeItemTemplate();
    Node* list = d.world().createRoot("List");
    for (auto _ : state) {
        for (int i = 0; i < 90; ++i)
            Node::instantiate(*tpl, list);
        // Clearing the list is left out of the timing, and each pass starts with an empty parent.
        // The loop relies on destroyNow removing the child at once, as it tests the count again
        // each time.
        state.PauseTiming();
        while (list->childCount() > 0)
            list->child(0)->destroyNow();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 90);
}
BENCHMARK(BM_InstantiateNinetyItems);

void BM_WorldPositionDepth6(benchmark::State& state) {
    TestDriver d;
    // The root and five nested children give depth six. Each child has an offset and a scale, so
    // no level is a plain identity.
    Node* n = d.world().createRoot("r");
    for (int i = 0; i < 5; ++i) {
        n = n->createChild("c");
        n->setLocalPosition({10, 5, 0});
        n->setLocalScale({1.1f, 1.1f, 1});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(n->position());
}
BENCHMARK(BM_WorldPositionDepth6);

} // namespace

BENCHMARK_MAIN();
