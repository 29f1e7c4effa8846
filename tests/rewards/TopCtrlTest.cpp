// TopCtrl: the coin total and its rising label, the add-coins video, and the level caption.
#include "e2e/flow/FlowFixture.hpp"

#include "rewards/TopCtrl.hpp"

namespace flowtest {
namespace {

class TopCtrlTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        startAtMenu();
        top = gm->topCtrl();
        // A fatal failure here keeps the test body from running, so the tests can use top and
        // label without checking them.
        ASSERT_NE(top, nullptr);
        label = top->addCoinTxt->node();
    }
    TopCtrl* top = nullptr;
    Node* label = nullptr;
};

TEST_F(TopCtrlTest, SpendingAndZeroChangeTheTotalWithoutALabel) {
    GameDataManager::instance().setCoins(150);
    // Starting from 150, the totals are 150 and then 50; neither step is a gain, so the label has
    // to stay hidden.
    for (int add : {0, -100}) {
        SCOPED_TRACE(add);
        const int before = GameDataManager::instance().coins();
        gm->addCoin(add);
        driver->step();
        EXPECT_EQ(GameDataManager::instance().coins(), before + add);
        EXPECT_EQ(top->coinTxt->text(), std::to_string(before + add));
        EXPECT_FALSE(label->activeSelf());
    }
}

TEST_F(TopCtrlTest, AGainShowsPlusTheAmountRisingFiftyUnitsThenFadingOutAndHidden) {
    // The label's rise is measured from the height of the coin total, not from the label's own
    // place in the scene.
    const float y0 = top->coinTxt->node()->localPosition().y;
    gm->addCoin(5);
    EXPECT_EQ(top->addCoinTxt->text(), "+5");
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(top->coinTxt->text(), "5");
    // The checks follow one timeline: at 0.1 s the label is at the top and still opaque, at 0.4 s
    // it is partly faded, and at 0.62 s it is hidden.
    driver->stepSeconds(0.1f);
    EXPECT_NEAR(label->localPosition().y, y0 + 50.f, 0.5f);
    EXPECT_NEAR(top->addCoinTxt->color().a, 1.f, 0.05f);
    driver->stepSeconds(0.3f);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_LT(top->addCoinTxt->color().a, 0.9f); // fading
    EXPECT_GT(top->addCoinTxt->color().a, 0.05f);
    driver->stepSeconds(0.22f);
    EXPECT_FALSE(label->activeSelf());
    // The fade leaves the colour transparent, so it must be put back to opaque white or the next
    // gain would rise unseen.
    EXPECT_EQ(top->addCoinTxt->color(), (engine::Color{1.f, 1.f, 1.f, 1.f}));
}

TEST_F(TopCtrlTest, TheAddCoinsVideoPaysAHundredAndNumbersItsEvents) {
    const size_t before = events().size();
    tap("Canvas/TopView/CoinBg/BtnAdd");
    driver->step();
    // The number in the names is the day's count, which starts at 1. A paid video raises it to 2,
    // and the next start event carries that.
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"video", "addpuzzlepieces_time_1_start", "1"},
                                                       {"video", "addpuzzlepieces_time_1_success", "2"}}));
    EXPECT_EQ(GameDataManager::instance().coins(), 100);
    EXPECT_EQ(GameDataManager::instance().coinsOneDay(), 2);
    tap("Canvas/TopView/CoinBg/BtnAdd");
    // No frame has run since this tap, so the start event is still the last one.
    EXPECT_EQ(events().back(), (Event{"video", "addpuzzlepieces_time_2_start", "1"}));
}

TEST_F(TopCtrlTest, AFailedAddCoinsVideoGivesNothingAndTheButtonWorksAgain) {
    host->video = FlowHost::Video::Error;
    tap("Canvas/TopView/CoinBg/BtnAdd");
    driver->step(2);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    // A failed video leaves the day's count at 1, so it does not use up a number.
    EXPECT_EQ(GameDataManager::instance().coinsOneDay(), 1);
    host->video = FlowHost::Video::Watch;
    tap("Canvas/TopView/CoinBg/BtnAdd");
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), 100);
}

TEST_F(TopCtrlTest, TheLevelCaptionIsTheCurrentLevelPlusOne) {
    for (int level : {0, 11, 89}) {
        GameDataManager::instance().setCurLevel2(level);
        top->initLevelTxt();
        EXPECT_EQ(top->levelTxt->text(), "Level " + std::to_string(level + 1));
    }
}

TEST_F(TopCtrlTest, TheHintButtonShowsTheVideoMarkBelowTheHintPrice) {
    struct Case {
        int coins;
        bool video;
    };
    for (Case c : {Case{0, true}, Case{99, true}, Case{100, false}, Case{350, false}}) {
        SCOPED_TRACE(c.coins);
        // Clearing the total first makes the sum after addCoin exactly the case's value. The
        // change comes at the price of 100: 99 still shows the video mark, 100 already shows the
        // coins. The case of 0 also needs the marks to be right after adding nothing.
        GameDataManager::instance().setCoins(0);
        gm->addCoin(c.coins);
        EXPECT_EQ(find("Canvas/TopView/GameIcon/BtnHint/vd")->activeSelf(), c.video);
        EXPECT_EQ(find("Canvas/TopView/GameIcon/BtnHint/HintCoin")->activeSelf(), !c.video);
    }
}

} // namespace
} // namespace flowtest
