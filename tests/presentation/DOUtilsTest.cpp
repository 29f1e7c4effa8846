// DOUtils: each recipe's shape over time, stepped frame by frame.
#include "presentation/DOUtils.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;

// Starts a tween recipe on a node, advances the world in frames of 0.01 s and compares scale,
// position, angle or colour with what is due at that moment. Each test gets a new driver and a
// root node owned by the driver's world, so the pointer is dead once a test destroys the node.
// Most waits run a little past the nominal duration, so that rounding in the summed frame times
// cannot leave a tween one frame short.
class DOUtilsTest : public ::testing::Test {
protected:
    DOUtilsTest() : driver(750, 1334, 0.01f) { obj = driver.world().createRoot("Obj"); }
    // Steps `seconds` and returns the largest and smallest uniform scale seen.
    std::pair<float, float> scaleRange(float seconds) {
        // The limits start outside any scale used here, so the first frame replaces both. A time
        // that rounds to no frames returns them unchanged.
        float hi = -1e9f, lo = 1e9f;
        // Rounds to the nearest frame: 0.6 / 0.01 may come out just under 60 in floats, and
        // cutting it off would lose a frame.
        int frames = static_cast<int>(std::lround(seconds / driver.frameTime()));
        for (int i = 0; i < frames; ++i) {
            driver.step();
            hi = std::max(hi, obj->localScale().x);
            lo = std::min(lo, obj->localScale().x);
        }
        return {hi, lo};
    }
    engine::TestDriver driver;
    engine::Node* obj;
};

TEST_F(DOUtilsTest, ScalePopJumpsTo065OvershootsAndSettlesOnOne) {
    DOUtils::DOScale(obj, 0.5f, true);
    // The jump happens inside the call, before a frame has been stepped.
    EXPECT_EQ(obj->localScale(), Vec3(0.65f));
    auto [hi, lo] = scaleRange(0.6f);
    EXPECT_GT(hi, 1.f);
    EXPECT_GE(lo, 0.65f);
    EXPECT_FLOAT_EQ(obj->localScale().x, 1.f);
}

TEST_F(DOUtilsTest, ScaleOutShrinksToNothingAndStays) {
    DOUtils::DOScale(obj, 0.3f, false);
    scaleRange(0.5f);
    EXPECT_EQ(obj->localScale(), Vec3(0.f));
}

TEST_F(DOUtilsTest, ScaleSnakeGoesUpTo105WhateverTheBaseScale) {
    obj->setLocalScale(Vec3(0.5f));
    DOUtils::DOScaleSnake(obj, Vec3(0.5f), 0.4f);
    auto [hi, lo] = scaleRange(0.9f);
    // The peak is an absolute scale: a base of 0.5 still goes to 1.05, not to 0.5 * 1.05 = 0.525.
    EXPECT_NEAR(hi, 1.05f, 1e-3f);
    EXPECT_GE(lo, 0.5f - 1e-6f);
    EXPECT_FLOAT_EQ(obj->localScale().x, 0.5f);
}

TEST_F(DOUtilsTest, TextFadesInThenOutWhileRisingToLocalY2) {
    auto* text = obj->addComponent<engine::Text>();
    // Opaque black differs from the expected start in every channel, so the next check proves that
    // the recipe sets the colour itself.
    text->setColor(engine::Color{0.f, 0.f, 0.f, 1.f});
    DOUtils::DOTextFade(obj, 0.5f);
    EXPECT_EQ(text->color(), (engine::Color{1.f, 1.f, 1.f, 0.f}));
    driver.stepSeconds(0.5f);
    EXPECT_NEAR(text->color().a, 1.f, 1e-4f);
    // No height has been gained when the fade-in ends; the rise belongs to the fade-out.
    EXPECT_NEAR(obj->localPosition().y, 0.f, 1e-4f);
    driver.stepSeconds(0.6f);
    EXPECT_NEAR(text->color().a, 0.f, 1e-4f);
    EXPECT_NEAR(obj->localPosition().y, 2.f, 1e-4f);
}

TEST_F(DOUtilsTest, ImageAndGroupFadeInHoldAndOut) {
    auto* image = obj->addComponent<engine::Image>();
    image->setColor(engine::Color{1.f, 1.f, 1.f, 0.f});
    engine::Node* group = driver.world().createRoot("Group");
    auto* cg = group->addComponent<engine::CanvasGroup>();
    cg->setAlpha(0.f);
    DOUtils::DOImageFade(obj, 0.2f);
    DOUtils::DOGroupFade(group, 0.2f);
    driver.stepSeconds(0.35f); // the image holds until 0.5 s
    EXPECT_NEAR(image->color().a, 1.f, 1e-4f);
    EXPECT_NEAR(cg->alpha(), 1.f, 1e-4f);
    driver.stepSeconds(0.4f); // the image is out at 0.7 s; the group holds until 1.2 s
    EXPECT_NEAR(image->color().a, 0.f, 1e-4f);
    EXPECT_NEAR(cg->alpha(), 1.f, 1e-4f);
    // The clock now stands at 1.5 s, past the end of the group's fade at 1.2 + 0.2 = 1.4 s.
    driver.stepSeconds(0.75f);
    EXPECT_NEAR(cg->alpha(), 0.f, 1e-4f);
}

TEST_F(DOUtilsTest, ShakeMovesSidewaysOnlyWithinSixUnitsAndComesBack) {
    obj->setLocalPosition(Vec3(10.f, 20.f, 0.f));
    DOUtils::DOShakePosition(obj, 1.f);
    float widest = 0.f;
    for (int i = 0; i < 100; ++i) {
        driver.step();
        widest = std::max(widest, std::fabs(obj->localPosition().x - 10.f));
        EXPECT_FLOAT_EQ(obj->localPosition().y, 20.f);
    }
    // Without this lower bound a shake that never moved the node would pass.
    EXPECT_GT(widest, 2.f);
    EXPECT_LE(widest, 6.f + 1e-4f);
    // Two spare frames let the tween finish, since the comparison that follows is exact.
    driver.step(2);
    EXPECT_EQ(obj->localPosition(), Vec3(10.f, 20.f, 0.f));
}

TEST_F(DOUtilsTest, BreathLoopsFromEachStartAndKillStopsEveryBreath) {
    engine::Node* other = driver.world().createRoot("Other");
    DOUtils::DOBreath(obj);
    DOUtils::DOBreath(other);
    auto [hi, lo] = scaleRange(2.5f);
    EXPECT_NEAR(hi, 1.2f, 1e-3f);
    EXPECT_NEAR(lo, 1.f, 1e-2f);
    EXPECT_TRUE(engine::Tweens::isTweening(obj));
    // Both nodes breathe under the one shared id, so a single call has to stop the two of them.
    DOUtils::DOKill(DOUtils::kBreathId);
    EXPECT_FALSE(engine::Tweens::isTweening(obj));
    EXPECT_FALSE(engine::Tweens::isTweening(other));
    float held = obj->localScale().x;
    // Ten more frames show that a killed breath leaves the scale where it was, neither going on
    // nor snapping back.
    driver.step(10);
    EXPECT_FLOAT_EQ(obj->localScale().x, held);
}

TEST_F(DOUtilsTest, PatrolGoesBackAndForthUntilTheNodeGoes) {
    DOUtils::DOPatrol(obj, Vec3(100.f, 0.f, 0.f));
    driver.stepSeconds(1.f);
    EXPECT_NEAR(obj->localPosition().x, 100.f, 1e-3f);
    driver.stepSeconds(1.f);
    EXPECT_NEAR(obj->localPosition().x, 0.f, 1e-3f);
    obj->destroyNow();
    driver.step();
    // A patrol has no end of its own, so the count reaches zero only if the tween is dropped along
    // with its node.
    EXPECT_EQ(engine::Tweens::activeCount(), 0);
}

TEST_F(DOUtilsTest, MovesGoToTargetsNotByOffsets) {
    engine::Node* parent = driver.world().createRoot("Parent");
    parent->setLocalPosition(Vec3(50.f, 50.f, 0.f));
    engine::Node* child = parent->createChild("Child");
    child->setLocalPosition(Vec3(30.f, -20.f, 0.f));
    DOUtils::DOMoveX(child, 0.f, 0.2f);
    DOUtils::DOMoveY(obj, -40.f, 0.2f);
    driver.stepSeconds(0.25f);
    // The child starts at world (80, 30). A target of 0 must bring its world x to 0, where an
    // offset of 0 would leave 80, and y must stay at 50 - 20 = 30.
    EXPECT_NEAR(child->position().x, 0.f, 1e-3f);
    EXPECT_NEAR(child->position().y, 30.f, 1e-3f);
    EXPECT_NEAR(obj->position().y, -40.f, 1e-3f);
    // The earlier moves took 0.2 s and 0.25 s have passed, so the new ones do not compete with
    // them.
    DOUtils::DOLocalMove(child, Vec3(1.f, 2.f, 0.f), 0.1f);
    DOUtils::DOMove(obj, Vec3(-5.f, 5.f, 0.f), 0.1f);
    driver.stepSeconds(0.15f);
    EXPECT_EQ(child->localPosition(), Vec3(1.f, 2.f, 0.f));
    EXPECT_EQ(obj->position(), Vec3(-5.f, 5.f, 0.f));
}

TEST_F(DOUtilsTest, DisappearSpinsOneFullTurnWhileShrinking) {
    obj->setLocalEulerAngles(Vec3(0.f, 0.f, 30.f));
    DOUtils::ItemDisappear(obj, 0.4f);
    driver.stepSeconds(0.2f);
    EXPECT_GT(obj->localEulerAngles().z, 30.f);
    EXPECT_LT(obj->localScale().x, 1.f);
    driver.stepSeconds(0.25f);
    // The angle is kept unwrapped: 30 + 360 = 390 tells a full turn from no turn at all.
    EXPECT_NEAR(obj->localEulerAngles().z, 390.f, 1e-3f);
    EXPECT_EQ(obj->localScale(), Vec3(0.f));
}

TEST_F(DOUtilsTest, RotationTakesTheShortWay) {
    obj->setLocalEulerAngles(Vec3(0.f, 0.f, 350.f));
    DOUtils::DORot(obj, Vec3(0.f, 0.f, 10.f), 0.2f);
    float far = 0.f;
    for (int i = 0; i < 25; ++i) {
        driver.step();
        // Brings the angle into 0 to 360, so that -5 and 355 count as the same.
        float z = std::fmod(obj->eulerAngles().z + 360.f, 360.f);
        // Takes the shorter way round the circle: for z = 355 the plain difference is 345, so the
        // distance is 360 - 345 = 15.
        float fromTarget = std::min(std::fabs(z - 10.f), 360.f - std::fabs(z - 10.f));
        far = std::max(far, fromTarget);
    }
    // From 350 to 10 the short way is 20 degrees, so the distance may never exceed its starting
    // value. The long way round would pass through 180.
    EXPECT_LE(far, 20.f + 1e-3f);
    float z = std::fmod(obj->eulerAngles().z + 360.f, 360.f);
    EXPECT_NEAR(z, 10.f, 1e-2f);
}

} // namespace
