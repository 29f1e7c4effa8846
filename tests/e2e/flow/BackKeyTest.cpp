// The back key: a first press shows a toast, a second one within two seconds ends the program.
#include "FlowFixture.hpp"

namespace flowtest {
namespace {

class BackKeyTest : public FlowFixture {};

TEST_F(BackKeyTest, PressedTwiceWithinTwoSecondsTheGameQuits) {
    startAtMenu();
    driver->back();
    driver->step();
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Tap again to exit."}));
    EXPECT_FALSE(driver->engine().quitting());
    driver->stepSeconds(1.9f);
    driver->back();
    driver->step();
    EXPECT_TRUE(driver->engine().quitting());
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(BackKeyTest, PressedTwiceMoreThanTwoSecondsApartItOnlyShowsTheToastAgain) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay"); // works the same in a level
    driver->back();
    driver->step();
    driver->stepSeconds(2.1f);
    driver->back();
    driver->step();
    EXPECT_FALSE(driver->engine().quitting());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Tap again to exit.", "Tap again to exit."}));
}

} // namespace
} // namespace flowtest
