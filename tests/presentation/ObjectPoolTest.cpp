// ObjectPool and TrovikUtil: copies reused from the top of the idle stack, the eleven kept idle,
// conversions through a chain of moved, turned and scaled nodes, and the angle fold.
#include "presentation/ObjectPool.hpp"
#include "presentation/TrovikUtil.hpp"

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Node.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Node;
using engine::Vec3;

// Counts its node's activations.
class Activations : public engine::ComponentOf<Activations> {
public:
    static constexpr const char* kClassName = "Activations";
    int count = 0;
    void onEnable() override { ++count; }
};

class ObjectPoolTest : public ::testing::Test {
protected:
    // The component goes on before the template is switched off, so the template has counted an
    // activation of its own by the time the pool copies it.
    ObjectPoolTest() {
        item = driver.world().createRoot("Item");
        item->addComponent<Activations>();
        item->setActive(false);
        parent = driver.world().createRoot("Parent");
        // The parent stands off the origin to tell world from local places: a get() that took (10,
        // 20) as local would put the copy at x = 110.
        parent->setLocalPosition(Vec3(100.f, 0.f, 0.f));
        pool.init(item, parent);
    }
    engine::TestDriver driver;
    Node* item = nullptr;
    Node* parent = nullptr;
    // Declared after the driver, so it is destroyed before the driver whose world made the nodes.
    ObjectPool pool;
};

TEST_F(ObjectPoolTest, AFreshPoolMakesACopyAndARecycledCopyComesBackActiveAtTheNewPlace) {
    EXPECT_EQ(parent->childCount(), 0u) << "init makes no copy";
    Node* first = pool.get(Vec3(10.f, 20.f, 0.f));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), parent);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->position(), Vec3(10.f, 20.f, 0.f));
    // The count is copied from the template, whose own activation counted too.
    const int activations = first->getComponent<Activations>()->count;
    EXPECT_EQ(activations, item->getComponent<Activations>()->count + 1);
    pool.recycle(first);
    EXPECT_FALSE(first->activeSelf());
    Node* again = pool.get(Vec3(-5.f, 7.f, 0.f));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->position(), Vec3(-5.f, 7.f, 0.f));
    EXPECT_EQ(again->getComponent<Activations>()->count, activations + 1);
    EXPECT_EQ(parent->childCount(), 1u);
}

// Twelve copies are taken before one is returned, so each get() has to make a new one. Recycling
// then fills the idle stack to eleven and the twelfth finds no room.
TEST_F(ObjectPoolTest, ElevenIdleCopiesAreKeptAndTheTwelfthIsDestroyed) {
    std::vector<Node*> copies;
    for (int i = 0; i < 12; ++i)
        copies.push_back(pool.get(Vec3(0.f)));
    for (Node* c : copies)
        pool.recycle(c);
    // The counts are taken after a step, so a destruction that waits for the frame to run is
    // included.
    driver.step();
    EXPECT_EQ(pool.idleCount(), 11u);
    EXPECT_EQ(parent->childCount(), 11u);
    for (auto& child : parent->children())
        EXPECT_FALSE(child->activeSelf());
    // The last recycled comes out first.
    EXPECT_EQ(pool.get(Vec3(0.f)), copies[10]);
}

TEST_F(ObjectPoolTest, ACopyDestroyedWhileIdleIsPassedOver) {
    Node* a = pool.get(Vec3(0.f));
    Node* b = pool.get(Vec3(0.f));
    pool.recycle(a);
    pool.recycle(b);
    // b was recycled last and lies on top of the stack, so get() must drop the dead entry and go
    // on to a below it.
    b->destroyNow();
    EXPECT_EQ(pool.get(Vec3(1.f, 0.f, 0.f)), a);
}

// Scale applies first, then the turn, then the move: (10, 0) becomes (20, 0), then (0, 20), then
// (100, 70). Seen from b, which only moves by -30 in x, that point is (130, 70).
TEST(TrovikUtil, PointsGoThroughTheWholeChainOfEachNode) {
    engine::TestDriver driver;
    Node* a = driver.world().createRoot("A");
    a->setLocalPosition(Vec3(100.f, 50.f, 0.f));
    a->setLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
    a->setLocalScale(Vec3(2.f, 2.f, 1.f));
    Node* b = driver.world().createRoot("B");
    b->setLocalPosition(Vec3(-30.f, 0.f, 0.f));
    const Vec3 world = TrovikUtil::localToWorldPosition(a, Vec3(10.f, 0.f, 0.f));
    EXPECT_NEAR(world.x, 100.f, 1e-3f);
    EXPECT_NEAR(world.y, 70.f, 1e-3f);
    const Vec3 back = TrovikUtil::worldToLocalPosition(a, world);
    EXPECT_NEAR(back.x, 10.f, 1e-3f);
    EXPECT_NEAR(back.y, 0.f, 1e-3f);
    const Vec3 inB = TrovikUtil::localToLocalPosition(a, Vec3(10.f, 0.f, 0.f), b);
    EXPECT_NEAR(inB.x, 130.f, 1e-3f);
    EXPECT_NEAR(inB.y, 70.f, 1e-3f);
}

// Only angles strictly above 180 change, and 360 is taken off once: 181 gives -179, 180 stays, and
// 600 gives 240 rather than -120.
TEST(TrovikUtil, AnglesAbove180ComeBackNegativeThroughFloatArithmetic) {
    const std::pair<float, float> cases[] = {{270.f, -90.f}, {180.f, 180.f}, {181.f, -179.f},
                                             {90.f, 90.f},   {360.f, 0.f},   {180.5f, -179.5f},
                                             {-30.f, -30.f}, {600.f, 240.f}};
    for (auto [in, out] : cases)
        EXPECT_EQ(TrovikUtil::toLocalAngle(in), out) << in;
    // The result is 3277/32768, not 0.1f: the small angle passes through a much larger sum and
    // loses its low bits. Returning small angles untouched would break this exact comparison.
    EXPECT_EQ(TrovikUtil::toLocalAngle(0.1f), 0.100006103515625f);
}

} // namespace
