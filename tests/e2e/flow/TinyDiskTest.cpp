// The game on a disk of 256 KB that its own files fill: the progress store and the desktop host's
// analytics share it, a player wins level after level (closing the interstitials as they come),
// quits and starts again, and finds the coins and the level the screen showed last.
#include "FlowFixture.hpp"

#include "app/DesktopHost.hpp"
#include "rewards/LuckyCardViewCtrl.hpp"
#include "support/TestDisk.hpp"

namespace flowtest {
namespace {

class TinyDiskTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        if (!disk.canFill())
            GTEST_SKIP() << "needs a tmpfs of its own (root)";
        useTheDisk();
    }

    // The store and the host's analytics on the tiny disk, as the program has them in its data
    // folder.
    void useTheDisk() {
        engine::Prefs::open((disk.folder() / "prefs.sqlite").string());
        DesktopHostOptions options;
        options.dataFolder = disk.folder().string();
        auto desktop = std::make_unique<DesktopHost>(options);
        desktopHost = desktop.get();
        engine::setCurrentHost(std::move(desktop));
        host = nullptr; // the recording host is gone
        engine::HostInbox::drain();
        resetGlobals();
    }

    void startGame() {
        startAtLoading();
        ASSERT_TRUE(stepUntilLoaded([&] { return find("Canvas/MainMenu") != nullptr; }));
        bindScene();
        driver->step();
    }

    // The host's own screens over the game: the interstitial closed, the rating prompt put off.
    void closeInterstitial() {
        const std::string overlay = DesktopHost::kOverlayName;
        if (desktopHost->interstitialShown())
            tap(overlay + "/Interstitial/Card/BtnClose");
        else if (desktopHost->rateDialogShown())
            tap(overlay + "/RateApp/Card/BtnLater");
        else
            return;
        driver->step();
    }

    // Wins the level on the board and takes what comes, as a player in a hurry would: a picture
    // level's share view closed, its free lucky cards opened and continued, the host's screens
    // closed, the dial's plain reward taken once it shows; back when the coins are credited.
    void winAndClaim() {
        closeInterstitial();
        solveLevel();
        Node* dial = nullptr;
        for (int frame = 0; frame < 2000 && !dial; ++frame) {
            driver->step();
            if (desktopHost->interstitialShown() || desktopHost->rateDialogShown()) {
                closeInterstitial();
            } else if (shown("Canvas/RecordShareView/ViewM/BtnClose")) {
                tap("Canvas/RecordShareView/ViewM/BtnClose");
            } else if (Node* lucky = overlay("LuckyCardView")) {
                auto* cards = lucky->getComponent<LuckyCardViewCtrl>();
                if (shown("Canvas/LuckyCardView/btnNext"))
                    tap("Canvas/LuckyCardView/btnNext");
                else if (cards->canClick && cards->openBoxCount < cards->canOpenBoxCount)
                    tap(find("Canvas/LuckyCardView/Board/Card" + std::to_string(cards->openBoxCount + 1)));
            }
            dial = overlay("DashboardView");
        }
        ASSERT_NE(dial, nullptr) << "no win dial after the level";
        driver->stepSeconds(2.05f);
        closeInterstitial();
        ASSERT_TRUE(dial->find("BtnSingle")->activeSelf());
        tap(dial->find("BtnSingle"));
        ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
        driver->stepUntil([&] { return overlay("FlyingCoins") == nullptr; }, 120);
        driver->step();
        closeInterstitial();
    }

    testsupport::TestDisk disk{256 * 1024};
    DesktopHost* desktopHost = nullptr;
};

TEST_F(TinyDiskTest, CoinsAndLevelsShownLastAreThereAfterAQuitAndARestart) {
    GameDataManager::instance().setLastSignedDate("20240517"); // no sign-in offer
    engine::Log::Capture log;
    startGame();
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);

    // Enough play for the analytics to have filled the disk many times over as they once did.
    constexpr int kLevels = 40;
    for (int i = 0; i < kLevels; ++i) {
        winAndClaim();
        if (HasFatalFailure())
            return;
    }
    const std::string coinsShown = textOf("Canvas/TopView/CoinBg/CoinTxt");
    const std::string levelShown = textOf("Canvas/TopView/GameIcon/LevelShow");
    EXPECT_EQ(levelShown, "Level " + std::to_string(kLevels + 1));
    EXPECT_NE(coinsShown, "0");
    EXPECT_TRUE(engine::Prefs::instance().allSaved());
    EXPECT_FALSE(log.contains("Prefs: cannot write")) << "a write of progress was refused";

    // Quit: the game, the host with its analytics and the store all close.
    driver.reset();
    engine::setCurrentHost(nullptr);
    engine::Prefs::close();

    useTheDisk();
    startGame();
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), coinsShown);
    EXPECT_EQ(textOf("Canvas/MainMenu/BtnPlay/LevelBadge/CurLevelTxt"), std::to_string(kLevels + 1));
    tap("Canvas/MainMenu/BtnPlay");
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), levelShown);
    std::vector<bool> won = GameDataManager::instance().isEasyWin();
    for (int i = 0; i < kLevels; ++i)
        EXPECT_TRUE(won[static_cast<size_t>(i)]) << "level " << i + 1;
}

} // namespace
} // namespace flowtest
