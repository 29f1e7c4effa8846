// A still game sleeps between events: the menu asks for no frame, a level only for its hint
// button's shake, and what counts down while the program sleeps still ends on time.
#include "FlowFixture.hpp"

#include <cmath>

namespace flowtest {
namespace {

class IdleTest : public FlowFixture {
protected:
    double idle() const { return driver->engine().idleSeconds(); }
    bool settle() {
        return driver->stepUntil([&] { return idle() > 0.0; });
    }
    // Sleeps as the program would until nothing more is due; the seconds slept.
    double sleepOut() {
        double slept = 0.0;
        for (int i = 0; i < 100; ++i) {
            const double s = driver->sleepUntilDue();
            if (std::isinf(s))
                return slept;
            slept += s;
        }
        ADD_FAILURE() << "something stays due";
        return slept;
    }
};

TEST_F(IdleTest, TheStillMenuAsksForNoFrame) {
    startAtMenu();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(std::isinf(idle())) << idle();
}

TEST_F(IdleTest, AStillLevelSleepsUntilItsHintButtonShakes) {
    GameDataManager::instance().setIsGuided(true);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);
    ASSERT_TRUE(settle());
    EXPECT_GT(idle(), 55.0);
    EXPECT_LE(idle(), 60.0);
    ASSERT_NE(board->hintCoin, nullptr);
    Node* button = board->hintCoin->node()->parent();
    const Vec3 still = button->localPosition();
    driver->sleepUntilDue();
    ASSERT_TRUE(driver->stepUntil([&] { return button->localPosition() != still; }, 3))
        << "the shake starts as the sleep ends";
    EXPECT_EQ(idle(), 0.0) << "and plays at the display's rate";
}

TEST_F(IdleTest, TheBackKeysWindowClosesWhileTheMenuSleeps) {
    startAtMenu();
    ASSERT_TRUE(settle());
    driver->back();
    driver->step();
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_NEAR(sleepOut(), 2.0, 0.1);
    driver->back();
    driver->step();
    EXPECT_FALSE(driver->engine().quitting()) << "a press after the two seconds is a first press again";
    EXPECT_EQ(toasts().size(), 2u);
}

} // namespace
} // namespace flowtest
