// A hint asked for by video while the host never answers: the player can still leave it through
// the settings dialog or the retry button, and the video's late answer pays and places nothing.
#include "FlowFixture.hpp"

namespace flowtest {
namespace {

class HintVideoTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        GameDataManager::instance().setIsGuided(true);
        startAtMenu();
        host->video = FlowHost::Video::Silent;
    }
    // Taps the hint button with too few coins: the board waits for the video.
    void askHintByVideo() {
        ASSERT_LT(GameDataManager::instance().coins(), Common::HINT_PRICE);
        tap("Canvas/TopView/GameIcon/BtnHint");
        driver->step(10);
        ASSERT_EQ(Common::gState, GameState::eHinting);
    }
    size_t piecesInTray() const {
        size_t n = 0;
        for (Node* slot : board->_tileGroupArray)
            n += slot->activeSelf();
        return n;
    }
    void lateAnswer() {
        engine::HostInbox::post({"Nativebridge", "Callback_RewardAd", {}});
        driver->step();
        driver->stepSeconds(1.f); // longer than a hint piece's flight
    }
};

enum class WayOut { SettingsClosed, Retry };

class LeaveWaitingHint : public HintVideoTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(LeaveWaitingHint, TheBoardPlaysOnAndTheLateAnswerPlacesNothing) {
    tap("Canvas/MainMenu/BtnPlay");
    const size_t pieces = piecesInTray();
    ASSERT_GT(pieces, 0u);
    askHintByVideo();
    if (GetParam() == WayOut::SettingsClosed) {
        tap("Canvas/TopView/BtnSetting");
        ASSERT_TRUE(shown("Canvas/SettingView")) << "settings must open while a hint waits";
        driver->step(12);
        tap("Canvas/SettingView/BtnClose");
        driver->step(12);
        EXPECT_FALSE(shown("Canvas/SettingView"));
    } else {
        const size_t starts = events().size();
        tap("Canvas/TopView/GameIcon/BtnRetry");
        EXPECT_TRUE(hasEvent({"normal", "Easy_retrygame_lvl_1", "0"}));
        EXPECT_GT(events().size(), starts);
    }
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_FALSE(board->hintVideoWaiting());

    lateAnswer();
    EXPECT_EQ(piecesInTray(), pieces) << "the late answer placed a piece";
    EXPECT_FALSE(hasEvent({"video", "Easy_gethint_lvl_1_success", "2"}));
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    // The level still plays to its end.
    EXPECT_NE(winLevel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(HintVideo, LeaveWaitingHint,
                         ::testing::Values(WayOut::SettingsClosed, WayOut::Retry), [](const auto& param) {
                             return param.param == WayOut::SettingsClosed ? "SettingsClosed" : "Retry";
                         });

TEST_F(HintVideoTest, ALateAnswerDuringALaterPaidHintGivesNoSecondPiece) {
    tap("Canvas/MainMenu/BtnPlay");
    askHintByVideo();
    tap("Canvas/TopView/BtnSetting");
    ASSERT_TRUE(shown("Canvas/SettingView"));
    driver->step(12);
    tap("Canvas/SettingView/BtnHome");
    ASSERT_TRUE(shown("Canvas/MainMenu"));

    // Back in the level with coins enough: the paid hint's piece is in flight when the old video
    // ends.
    gm->addCoin(Common::HINT_PRICE);
    tap("Canvas/MainMenu/BtnPlay");
    const size_t pieces = piecesInTray();
    ASSERT_GE(pieces, 2u) << "the fixture's first level needs two pieces";
    tap("Canvas/TopView/GameIcon/BtnHint");
    ASSERT_EQ(Common::gState, GameState::eHinting);
    lateAnswer();
    EXPECT_EQ(piecesInTray(), pieces - 1) << "only the paid hint's piece is placed";
    EXPECT_EQ(GameDataManager::instance().coins(), 0);
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

TEST_F(HintVideoTest, TheBackKeyStillWorksWhileAHintWaits) {
    tap("Canvas/MainMenu/BtnPlay");
    askHintByVideo();
    const size_t before = toasts().size();
    driver->back();
    driver->step();
    EXPECT_EQ(toasts().size(), before + 1) << "the first press tells how to quit";
    driver->stepSeconds(0.5f);
    driver->back();
    driver->step();
    EXPECT_TRUE(driver->engine().quitting());
}

} // namespace
} // namespace flowtest
