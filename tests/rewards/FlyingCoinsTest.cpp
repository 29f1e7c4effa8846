// FlyingCoinsCtrl and the screen manager's coin rewards: the burst's shape, its callbacks, and
// the crediting after the caller's completion.
#include "e2e/flow/FlowFixture.hpp"

#include "rewards/FlyingCoinsCtrl.hpp"
#include "rewards/TopCtrl.hpp"

#include <cmath>

namespace flowtest {
namespace {

class FlyingCoinsTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        startAtMenu();
    }
    // Makes a copy of the prefab under the manager's node, as a reward does, and places it in
    // world coordinates. No coin moves until the caller starts flying().
    FlyingCoinsCtrl* burst(Vec3 at) {
        Node* copy = Node::instantiate(*gm->flyingCoinsPrefab, gm->node());
        copy->setPosition(at);
        return copy->getComponent<FlyingCoinsCtrl>();
    }
    Vec3 counter() const { return gm->topView->find("CoinBg")->position(); }
};

TEST_F(FlyingCoinsTest, CoinsSpringOntoTheOutlineThenLandAndTheLastOneEndsTheBurst) {
    FlyingCoinsCtrl* coins = burst(Vec3(0.f, -200.f, 0.f));
    Node* container = coins->node();
    int once = 0, done = 0;
    bool containerGoneAtDone = false;
    // The burst destroys its own container, so the test follows it through a weak reference that
    // turns false once the node is gone.
    engine::Weak<Node> alive(container);
    coins->flying(
        counter(),
        [&] {
            ++done;
            // During the final callback the container is marked for destruction but still exists;
            // it is gone one frame later, as the last check shows.
            containerGoneAtDone = alive->destroyPending();
        },
        [&] { ++once; });
    const int count = coins->coinCount();
    EXPECT_GE(count, 5);
    EXPECT_LE(count, 9);
    // The container has one child besides the coins, child 0, which the loop below skips.
    ASSERT_EQ(container->childCount(), static_cast<size_t>(count) + 1);
    driver->stepSeconds(0.2f);
    for (size_t i = 1; i < container->childCount(); ++i) {
        Vec3 p = container->child(i)->localPosition();
        // The outline ties y to x: a coin at x = 50 or at x = 150 has to be 50 above or below the
        // centre.
        EXPECT_NEAR(std::fabs(p.y), std::fabs(100.f - std::fabs(p.x)), 0.5f) << "coin " << i;
        EXPECT_LE(std::fabs(p.x), 200.f + 1e-3f);
    }
    driver->stepSeconds(0.45f);
    EXPECT_EQ(done, 0);
    driver->stepSeconds(0.1f);
    // The last coin calls the completion in place of the per-coin callback, so 7 coins give 6
    // calls and one completion.
    EXPECT_EQ(once, count - 1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(containerGoneAtDone);
    driver->step();
    EXPECT_FALSE(alive);
}

TEST_F(FlyingCoinsTest, TwoBurstsInOneFrameRunApart) {
    int done = 0;
    burst(Vec3(-100.f, 0.f, 0.f))->flying(counter(), [&] { ++done; }, {});
    burst(Vec3(100.f, 0.f, 0.f))->flying(counter(), [&] { ++done; }, {});
    EXPECT_EQ(gm->node()->childCount(), 10u); // the scene's eight views and two containers
    driver->stepSeconds(0.75f);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(overlay("FlyingCoins"), nullptr);
}

TEST_F(FlyingCoinsTest, TheRewardIsCreditedAfterTheCallersCompletionAndWithoutOne) {
    GameDataManager::instance().setCoins(40);
    int seenAtCompletion = -1;
    gm->showFlyingCoinsAnimation(15, Vec3(0.f),
                                 [&] { seenAtCompletion = GameDataManager::instance().coins(); });
    EXPECT_EQ(GameDataManager::instance().coins(), 40);
    driver->stepSeconds(0.75f);
    // The caller's completion still sees the old total of 40; the 15 coins are added after it
    // returns, giving 55.
    EXPECT_EQ(seenAtCompletion, 40);
    EXPECT_EQ(GameDataManager::instance().coins(), 55);

    gm->showFlyingCoinsAnimation(5, Vec3(0.f), nullptr);
    driver->stepSeconds(0.75f);
    EXPECT_EQ(GameDataManager::instance().coins(), 60);
    EXPECT_EQ(gm->topCtrl()->coinTxt->text(), "60");
}

TEST_F(FlyingCoinsTest, ClosingTheViewThatAskedDoesNotStopTheCrediting) {
    Node* asker = gm->node()->createChild("Asker");
    gm->showFlyingCoinsAnimation(20, asker->position(), {});
    // The asking view goes while the coins are in the air, so the crediting must not hang on that
    // node.
    asker->destroy();
    driver->stepSeconds(0.75f);
    EXPECT_EQ(GameDataManager::instance().coins(), 20);
}

} // namespace
} // namespace flowtest
