// The dialogs' grow-in and the in-game toast.
#include "e2e/flow/FlowFixture.hpp"

#include "screens/ToastCtrl.hpp"

namespace flowtest {
namespace {

class DialogTest : public FlowFixture {};

TEST_F(DialogTest, ADialogGrowsInOverAHundredAndFiftyMillisecondsEveryTimeItOpens) {
    startAtMenu();
    Node* dialog = find("Canvas/SettingView");
    // The second round shows that opening sets the scale back to 0.01 instead of keeping the 1
    // that the first round ended with.
    for (int opening = 0; opening < 2; ++opening) {
        gm->showSettingView();
        EXPECT_FLOAT_EQ(dialog->localScale().x, 0.01f);
        // Half of the 150 ms; the next step brings the total to 175 ms, past the end.
        driver->stepSeconds(0.075f);
        EXPECT_GT(dialog->localScale().x, 0.5f);
        EXPECT_LT(dialog->localScale().x, 1.f);
        driver->stepSeconds(0.1f);
        EXPECT_FLOAT_EQ(dialog->localScale().x, 1.f);
        dialog->setActive(false);
    }
}

TEST_F(DialogTest, TheToastShowsForTwoSecondsAndANewMessageStartsThemAgain) {
    startAtMenu();
    auto* toast = find("Canvas/Toast")->getComponent<ToastCtrl>();
    ASSERT_NE(toast, nullptr);
    toast->showMessage("first");
    EXPECT_TRUE(shown("Canvas/Toast"));
    EXPECT_EQ(toast->msgTxt->text(), "first");
    driver->stepSeconds(1.5f);
    toast->showMessage("second");
    EXPECT_EQ(toast->msgTxt->text(), "second");
    // Three seconds after the first message but 1.5 after the second, so the toast is still up
    // because its time started anew. Another 0.6 s makes 2.1 and hides it.
    driver->stepSeconds(1.5f);
    EXPECT_TRUE(shown("Canvas/Toast"));
    driver->stepSeconds(0.6f);
    EXPECT_FALSE(shown("Canvas/Toast"));
}

} // namespace
} // namespace flowtest
