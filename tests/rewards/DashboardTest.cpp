// DashboardCtrl: the arrow's bands, the swing, the English artwork, and the plain claim that
// freezes the game's tweens.
#include "e2e/flow/FlowFixture.hpp"

#include "rewards/DashboardCtrl.hpp"

#include <cmath>
#include <set>

namespace flowtest {
namespace {

TEST(DashboardBands, TheArrowsAngleChoosesTheMultiplierStrictlyFromTheTop) {
    struct Case {
        float degrees;
        int multiple;
    };
    // The bands go by the size of the signed angle, so 350 counts as -10 and gives 4 just as -10
    // does. A limit belongs to the band nearer the middle: 8 still gives 6 and 8.5 gives 4, 20
    // still gives 4 and 20.5 gives 3.
    const Case cases[] = {{350.f, 4}, {5.f, 6},  {32.f, 3},  {40.f, 2}, {320.f, 2}, {328.f, 3}, {8.f, 6},
                          {8.5f, 4},  {20.f, 4}, {20.5f, 3}, {0.f, 6},  {-10.f, 4}, {-40.f, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(DashboardCtrl::multipleForAngle(c.degrees), c.multiple) << c.degrees;
}

TEST(DashboardBands, LocalAnglesAreSignedAroundZero) {
    // 180 itself stays positive; the first angle beyond it wraps, 181 - 360 = -179.
    const std::pair<float, float> cases[] = {
        {350.f, -10.f}, {10.f, 10.f}, {180.f, 180.f}, {181.f, -179.f}, {0.f, 0.f}};
    for (auto [in, out] : cases)
        EXPECT_FLOAT_EQ(DashboardCtrl::toLocalAngle(in), out) << in;
}

class DashboardTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        startAtMenu();
    }
    // Opens the dial the way a win does and returns null if the overlay did not appear, so callers
    // check the pointer before using it.
    DashboardCtrl* open() {
        gm->showGameWinView();
        driver->step();
        Node* dial = overlay("DashboardView");
        return dial ? dial->getComponent<DashboardCtrl>() : nullptr;
    }
};

TEST_F(DashboardTest, TheArrowSwingsBetweenMinusAndPlusFortyAndTheAmountFollowsIt) {
    DashboardCtrl* dial = open();
    ASSERT_NE(dial, nullptr);
    std::set<std::string> seen;
    // Both start beyond any angle the arrow can have, so the first sample replaces them.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 130; ++i) {
        driver->step();
        // Adding a turn and taking the remainder brings negative angles into 0 to 360 before they
        // are signed again: -40 becomes 320 and then -40, while 40 becomes 400, then 40.
        float z = DashboardCtrl::toLocalAngle(std::fmod(dial->arrowTF->localEulerAngles().z + 360.f, 360.f));
        lo = std::min(lo, z);
        hi = std::max(hi, z);
        seen.insert(dial->doubleTxt->text());
        EXPECT_EQ(dial->doubleTxt->text(), std::to_string(5 * dial->multiple));
    }
    EXPECT_NEAR(lo, -40.f, 0.5f);
    EXPECT_NEAR(hi, 40.f, 0.5f);
    // The amount is 5 times the multiple, so the multiples 2, 3, 4 and 6 all have to come up
    // during the swing.
    EXPECT_EQ(seen, (std::set<std::string>{"10", "15", "20", "30"}));
}

TEST_F(DashboardTest, TheEnglishArtworkGoesInAsTheDialStartsAndOnlyTheTitleTakesItsSize) {
    DashboardCtrl* dial = open();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->Title->sprite(), dial->TitleEnglish);
    EXPECT_EQ(dial->Next->sprite(), dial->NextEnglish);
    EXPECT_EQ(dial->Title->node()->size(), dial->TitleEnglish->size());
    EXPECT_EQ(dial->Next->node()->size(), Vec2(220.f, 56.f)); // the template's, kept

    GameDataManager::instance().isEnglish = false;
    // The first dial is removed at once so that open() finds the new one under the same name,
    // built while the flag is off.
    dial->node()->destroyNow();
    DashboardCtrl* plain = open();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->Title->sprite(), plain->TitleEnglish);
}

TEST_F(DashboardTest, ThePlainClaimFreezesTheGamesTweensUntilTheDialGoes) {
    Node* mover = gm->node()->createChild("Mover");
    // This tween has nothing to do with the dial and lasts ten seconds, long enough to be still
    // under way both when the claim freezes it and when it has to move on.
    engine::Tweens::localMove(mover, Vec3(300.f, 0.f, 0.f), 10.f);
    DashboardCtrl* dial = open();
    ASSERT_NE(dial, nullptr);
    driver->stepSeconds(2.1f);
    tap(dial->Get);
    const float arrow = dial->arrowTF->localEulerAngles().z;
    const std::string amount = dial->doubleTxt->text();
    const float x = mover->localPosition().x;
    driver->stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(dial->arrowTF->localEulerAngles().z, arrow);
    EXPECT_EQ(dial->doubleTxt->text(), amount);
    EXPECT_FLOAT_EQ(mover->localPosition().x, x);
    EXPECT_FALSE(dial->Get->getComponent<engine::Button>()->interactable());
    // The coins still fly; the dial goes on the way to the next level, and the rest plays on.
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    driver->step(10);
    // Compared with the frozen position, so the tween must have been paused and resumed, not
    // ended.
    EXPECT_GT(mover->localPosition().x, x);
}

} // namespace
} // namespace flowtest
