// A won picture level on its way to the win dial: the share view shows the finished picture, its
// close button or a reported share lead to the lucky cards, and their continue button to the
// dial; the interstitial, the banner and the pause happen once for the win, every coin once.
#include "e2e/flow/FlowFixture.hpp"

#include "bridge/RecordShareCtrl.hpp"
#include "engine/core/Assets.hpp"
#include "engine/ui/RawImage.hpp"
#include "progress/BoolArrayStore.hpp"
#include "rewards/LuckyCardViewCtrl.hpp"

namespace flowtest {
namespace {

// Plays the game by taps and stepped frames and reads the outcome from the canvas, the recorded
// host calls, the events and the stored coins. playPicture() comes first in the tests that win a
// picture level: it writes the saved wins before the game starts, enters the level and notes the
// number of host calls just before solving it, which callsSinceWin() and callOrderSinceWin() count
// from. The card helpers need the lucky card view open. Two tests open the share view directly on
// gm, and the CaptureBand test checks geometry alone, with no game running.
class PictureWinTest : public FlowFixture {
protected:
    // A player on normal level 2 (index 1), a picture level.
    void playPicture() {
        std::vector<bool> won(90, false);
        won[0] = true;
        BoolArrayStore::write("isEasyWin", won);
        GameDataManager::instance().setIsGuided(true);
        startAtMenu();
        tap("Canvas/MainMenu/BtnPlay");
        // A failed ASSERT leaves this helper only; a test that calls it then stops at its own
        // check of share().
        ASSERT_TRUE(Common::isGeniusLevel);
        callsBefore_ = host->calls.size();
        solveLevel();
    }
    // Host calls of `method` since the level's last piece went down.
    size_t callsSinceWin(const std::string& method) const {
        size_t n = 0;
        for (size_t i = callsBefore_; i < host->calls.size(); ++i)
            n += host->calls[i].method == method;
        return n;
    }
    // Leaves out postMessage and TJ_Event, which would shift the entries, so a test can compare
    // the first ones with the ad calls by index.
    std::vector<std::string> callOrderSinceWin() const {
        std::vector<std::string> out;
        for (size_t i = callsBefore_; i < host->calls.size(); ++i)
            if (host->calls[i].method != "postMessage" && host->calls[i].method != "TJ_Event")
                out.push_back(host->calls[i].method);
        return out;
    }
    Node* share() const { return overlay("RecordShareView"); }
    Node* lucky() const { return overlay("LuckyCardView"); }
    LuckyCardViewCtrl* cards() const { return lucky()->getComponent<LuckyCardViewCtrl>(); }
    Node* card(int i) const { return find("Canvas/LuckyCardView/Board/Card" + std::to_string(i)); }
    // Relies on the face being the card's first child; a node put in front of it would be read
    // instead.
    bool faceShown(int i) const { return card(i)->child(0)->activeSelf(); }
    int amountOn(int i) const {
        return std::stoi(textOf("Canvas/LuckyCardView/Board/Card" + std::to_string(i) + "/Face/num"));
    }
    bool cardTakesTaps(int i) const { return card(i)->getComponent<engine::Button>()->enabled(); }

    size_t callsBefore_ = 0;
};

TEST_F(PictureWinTest, ClosedShareThenFreeAFailedAndAPaidCardThenTheDial) {
    playPicture();
    ASSERT_NE(share(), nullptr) << "the won picture opens the share view";
    EXPECT_EQ(overlay("DashboardView"), nullptr);
    EXPECT_EQ(Common::gState, GameState::ePause);
    // In the frame it opens, the share view keeps its parts inactive so that they stay out of the
    // captured picture; ViewM comes up one step later.
    driver->step();
    ASSERT_TRUE(shown("Canvas/RecordShareView/ViewM"));
    auto* preview = find("Canvas/RecordShareView/ViewM/Frame/Picture")->getComponent<engine::RawImage>();
    ASSERT_NE(preview->texture(), nullptr);
    EXPECT_EQ(preview->texture()->width, 750);
    EXPECT_EQ(preview->texture()->height, 760);
    EXPECT_EQ(preview->texture()->format, engine::Texture::Format::RGB24);
    driver->stepSeconds(0.15f);
    EXPECT_TRUE(shown("Canvas/Mask"));

    tap("Canvas/RecordShareView/ViewM/BtnClose");
    driver->step();
    EXPECT_EQ(share(), nullptr);
    ASSERT_NE(lucky(), nullptr);
    EXPECT_EQ(lucky()->siblingIndex(), GameManager::kOverlaySiblingIndex);
    EXPECT_FALSE(shown("Canvas/LuckyCardView/btnNext"));

    // Taps before the shuffle has ended do nothing, not even a click.
    driver->stepSeconds(1.f);
    const size_t clicksBefore = clicks();
    tap(card(1));
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_EQ(cards()->openBoxCount, 0);
    // With the second before it this makes 2.7 s since the view opened, enough for the shuffle
    // that starts at 0.6 s to end.
    driver->stepSeconds(1.7f);
    ASSERT_TRUE(cards()->canClick);

    const int free = cards()->canOpenBoxCount;
    ASSERT_GE(free, 1);
    ASSERT_LE(free, 3);
    int paid = 0;
    // Four cards hold 5 and two hold 10, so one free card pays at least 5 and three pay at most 10
    // + 10 + 5 = 25.
    for (int i = 1; i <= free; ++i) {
        tap(card(i));
        ASSERT_TRUE(faceShown(i));
        const int v = amountOn(i);
        EXPECT_TRUE(v == 5 || v == 10) << "free card " << i << " pays " << v;
        EXPECT_FALSE(cardTakesTaps(i));
        paid += v;
    }
    EXPECT_TRUE(shown("Canvas/LuckyCardView/btnNext"));
    int total = paid;
    // Once the free cards are used up the others turn up by themselves, marked with vd; with 2
    // free these are cards 3 to 9. Their amounts join the total but not what was paid.
    for (int i = free + 1; i <= 9; ++i) {
        EXPECT_TRUE(faceShown(i)) << "card " << i;
        EXPECT_TRUE(find("Canvas/LuckyCardView/Board/Card" + std::to_string(i) + "/Face/vd")->activeSelf());
        total += amountOn(i);
    }
    EXPECT_EQ(total, 5 + 5 + 5 + 5 + 10 + 10 + 15 + 50 + 100) << "every value is dealt once";
    EXPECT_EQ(amountOn(9), 100) << "the biggest value lands on the last card";

    host->video = FlowHost::Video::Fail;
    size_t before = events().size();
    tap(card(9));
    driver->step(2);
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"video", "Easy_luckyBox-start", "1"}}));
    EXPECT_TRUE(cardTakesTaps(9)) << "a failed video leaves the card";
    // As long as the coins of the paid card get to land further down, so a payment made for the
    // failed video would show by now.
    driver->stepSeconds(0.8f);
    EXPECT_EQ(GameDataManager::instance().coins(), paid);

    host->video = FlowHost::Video::Watch;
    before = events().size();
    tap(card(9));
    driver->step();
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"video", "Easy_luckyBox-start", "1"},
                                                       {"video", "Easy_luckyBox-success", "2"}}));
    EXPECT_FALSE(cardTakesTaps(9));
    EXPECT_FALSE(find("Canvas/LuckyCardView/Board/Card9/Face/vd")->activeSelf());
    // The paid card's coins are in the file before they land; the counter shows them on landing.
    EXPECT_EQ(engine::Prefs(engine::Prefs::instance().path()).getInt("coins"), paid + 100);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), std::to_string(paid));
    driver->stepSeconds(0.8f);
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), std::to_string(paid + 100));
    EXPECT_EQ(GameDataManager::instance().coins(), paid + 100);

    tap("Canvas/LuckyCardView/btnNext");
    driver->step();
    EXPECT_EQ(lucky(), nullptr);
    Node* dial = overlay("DashboardView");
    ASSERT_NE(dial, nullptr);
    EXPECT_TRUE(shown("Canvas/Mask"));
    // Counted from before the win, so a further ad shown at the share view or the cards would make
    // it 2.
    EXPECT_EQ(callsSinceWin("showInterstitialAd"), 1u);
    const std::vector<std::string> order = callOrderSinceWin();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "showInterstitialAd");
    EXPECT_EQ(order[1], "showBannerAd");
    EXPECT_EQ(Common::gState, GameState::ePause);

    driver->stepSeconds(2.1f);
    tap(dial->find("BtnSingle"));
    ASSERT_TRUE(driver->stepUntil([&] { return overlay("DashboardView") == nullptr; }, 120));
    driver->step();
    EXPECT_EQ(GameDataManager::instance().coins(), paid + 100 + 5);
    EXPECT_EQ(callsSinceWin("showInterstitialAd"), 1u);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 3");
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

TEST_F(PictureWinTest, TheShareRewardLineKeepsItsCoinClearOfItsTextAndSitsCentred) {
    playPicture();
    ASSERT_NE(share(), nullptr);
    driver->step();
    driver->stepSeconds(0.5f);
    const std::string row = "Canvas/RecordShareView/ViewM/Reward/";
    ASSERT_EQ(textOf(row + "Amount"), "Share for +100");
    const engine::Rect coin = driver->screenRect(find(row + "Coin"));
    const engine::Rect box = driver->screenRect(find(row + "Amount"));
    const float text = textWidthOnScreen(row + "Amount");
    ASSERT_GT(text, 0.f);
    EXPECT_LE(text, box.width) << "the text fits on its line";
    // The text is set from its box's left edge.
    const float gap = box.x - (coin.x + coin.width);
    EXPECT_GE(gap, 6.f) << "the coin touches the text";
    EXPECT_LE(gap, 24.f) << "the coin stands apart from its text";
    const engine::Rect panel = driver->screenRect(find("Canvas/RecordShareView/ViewM"));
    // The row runs from the coin's left edge to the end of the drawn text, and its middle is
    // compared with the panel's. The box may be wider than its text, so using its right edge would
    // shift the middle.
    EXPECT_NEAR((coin.x + box.x + text) / 2.f, panel.x + panel.width / 2.f, 8.f);
}

TEST_F(PictureWinTest, TheLuckyCardsOpenFaceDownUntilTheShuffle) {
    playPicture();
    ASSERT_NE(share(), nullptr);
    driver->step();
    tap("Canvas/RecordShareView/ViewM/BtnClose");
    ASSERT_NE(lucky(), nullptr);
    // Through the view's growing in and its pause, before the shuffle (0.6 s), no amount shows.
    for (int frame = 0; frame < 34; ++frame) {
        // The faces are checked before each step, so the frame in which the view opens is covered
        // too. At 60 frames a second the 34 frames last about 0.57 s, just short of the shuffle.
        for (int i = 1; i <= 9; ++i)
            ASSERT_FALSE(faceShown(i)) << "card " << i << " shows its face in frame " << frame;
        driver->step();
    }
}

TEST_F(PictureWinTest, AReportedSharePaysAHundredAndOpensTheLuckyCards) {
    playPicture();
    driver->step();
    ASSERT_NE(share(), nullptr);
    const size_t before = events().size();
    tap("Canvas/RecordShareView/ViewM/BtnShare");
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"button", "Easy_shareLP-start", "0"}}));
    auto asked = host->callsOf("shareImage");
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].args.size(), 1u);
    auto* picture = std::get_if<engine::HostPicture>(&asked[0].args[0]);
    ASSERT_TRUE(picture && *picture);
    EXPECT_EQ((*picture)->width, 750);
    EXPECT_EQ((*picture)->height, 760);

    driver->step(3);
    EXPECT_NE(share(), nullptr) << "without an answer the view stays";
    engine::HostInbox::post({"Nativebridge", "Callback_ShareSuccess", {}});
    driver->step();
    EXPECT_EQ(eventsSince(before).back(), (Event{"button", "Easy_shareLP-success", "0"}));
    EXPECT_EQ(engine::Prefs(engine::Prefs::instance().path()).getInt("coins"), 100)
        << "stored with the answer";
    EXPECT_EQ(textOf("Canvas/TopView/CoinBg/CoinTxt"), "0") << "shown when the coins land";
    // A close or a second answer while the coins fly changes nothing.
    tap("Canvas/RecordShareView/ViewM/BtnClose");
    engine::HostInbox::post({"Nativebridge", "Callback_ShareSuccess", {}});
    driver->step();
    EXPECT_EQ(lucky(), nullptr);
    ASSERT_TRUE(driver->stepUntil([&] { return lucky() != nullptr; }, 60));
    driver->step();
    EXPECT_EQ(share(), nullptr);
    EXPECT_EQ(GameDataManager::instance().coins(), 100);
    // Time for a second payment to land: had the repeated answer counted, the coins would stand at
    // 200.
    driver->stepSeconds(1.f);
    EXPECT_EQ(GameDataManager::instance().coins(), 100);
    int luckyViews = 0;
    // overlay() gives one node, so a second lucky card view would stay unseen without this count
    // by name.
    for (auto& child : find("Canvas")->children())
        luckyViews += child->name() == "LuckyCardView";
    EXPECT_EQ(luckyViews, 1);
}

TEST_F(PictureWinTest, AWinWithoutAPictureGoesStraightToTheDial) {
    GameDataManager::instance().setIsGuided(true);
    std::vector<bool> won(90, true);
    won[30] = false; // normal level 31 has no picture
    for (int i = 31; i < 90; ++i)
        won[static_cast<size_t>(i)] = false;
    BoolArrayStore::write("isEasyWin", won);
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_FALSE(Common::isGeniusLevel);
    // callsBefore_ is set in playPicture(), which this test does not use, so it keeps its own
    // start count; callsSinceWin() would count from the first call of the run.
    const size_t before = host->calls.size();
    Node* dial = winLevel();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(share(), nullptr);
    size_t interstitials = 0;
    for (size_t i = before; i < host->calls.size(); ++i)
        interstitials += host->calls[i].method == "showInterstitialAd";
    EXPECT_EQ(interstitials, 1u);
}

// The view is opened on a running level without a win. Right after the call the game must be
// paused while the mask and the view's parts are still hidden, because the picture is taken from
// this frame; the next step brings up ViewM and the picture.
TEST_F(PictureWinTest, NothingOfTheShareViewIsDrawnInTheFrameItCaptures) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    gm->showRecordShareView();
    ASSERT_NE(share(), nullptr);
    EXPECT_FALSE(shown("Canvas/RecordShareView/ViewM"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    for (auto& child : share()->children())
        EXPECT_FALSE(child->activeSelf()) << child->name() << " would be in the picture";
    EXPECT_EQ(Common::gState, GameState::ePause);
    driver->step();
    EXPECT_TRUE(shown("Canvas/RecordShareView/ViewM"));
    EXPECT_NE(share()->getComponent<RecordShareCtrl>()->picture(), nullptr);
}

TEST_F(PictureWinTest, WithoutItsTemplateTheShareViewNeitherPausesNorCovers) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);
    // A pause or mask set before the missing view is noticed would have no close button to end it,
    // so the call must leave both alone.
    gm->recordSharePrefab = nullptr;
    gm->showRecordShareView();
    driver->stepSeconds(0.2f);
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(share(), nullptr);
}

TEST(CaptureBand, TheBandAndItsTextureForEachScreenShape) {
    struct Case {
        int w, h;
        engine::Rect band;
        int texW, texH;
    };
    // At 1080 by 1920 the board is at y = 960 + 1080 * 80 / 750 = 1075.2 and the band is 1080 *
    // 760 / 750 = 1094.4 high, so it starts at 1075.2 - 547.2 = 528. At 1080 by 1200 the same sum
    // gives 168 and an end at 1262.4, beyond the frame, so the start becomes 1200 - 1094.4 =
    // 105.6. At 1080 by 810 the height is 810 and the width 810 * 750 / 760 = 799.34.
    const Case cases[] = {
        {1080, 1920, {0.f, 528.f, 1080.f, 1094.4f}, 1080, 1094},
        {1080, 2341, {0.f, 738.f, 1080.f, 1094.4f}, 1080, 1094},
        {750, 1334, {0.f, 367.f, 750.f, 760.f}, 750, 760},
        // Too short for the band above the board: the same band, moved down inside the frame.
        {1080, 1200, {0.f, 105.6f, 1080.f, 1094.4f}, 1080, 1094},
        // Shorter than the band itself: the frame's height, the band's shape, on the board.
        {1080, 810, {140.34f, 0.f, 799.34f, 810.f}, 799, 810},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The board sits on the band's centre line, 80/750 of the width above the screen's centre.
        const engine::Vec2 board(c.w * 0.5f, c.h * 0.5f + c.w * 80.f / 750.f);
        const engine::Rect band = RecordShareCtrl::captureBand(c.w, c.h, board);
        EXPECT_NEAR(band.x, c.band.x, 0.05f);
        EXPECT_NEAR(band.y, c.band.y, 0.05f);
        EXPECT_NEAR(band.width, c.band.width, 0.05f);
        EXPECT_NEAR(band.height, c.band.height, 0.05f);
        EXPECT_GE(band.x, 0.f);
        EXPECT_GE(band.y, 0.f);
        // A band that ends at the frame's edge, as 105.6 + 1094.4 = 1200 does, may come out
        // slightly over in float, hence the small allowance.
        EXPECT_LE(band.x + band.width, static_cast<float>(c.w) + 1e-3f);
        EXPECT_LE(band.y + band.height, static_cast<float>(c.h) + 1e-3f);
        const engine::Vec2 size = RecordShareCtrl::textureSize(band);
        EXPECT_EQ(static_cast<int>(size.x), c.texW);
        EXPECT_EQ(static_cast<int>(size.y), c.texH);
    }
}

} // namespace
} // namespace flowtest
