// The level list: its items in their states, the two tabs, playing an opened level, and opening
// a locked one by a rewarded video (or not, when the video fails).
#include "FlowFixture.hpp"

#include "progress/BoolArrayStore.hpp"
#include "screens/LevelItemCtrl.hpp"

namespace flowtest {
namespace {

// Opens the level list in the running game and checks its items, tabs and taps against the stored
// progress, the recorded events and the level that starts. Saved progress that a test needs is
// written before startAtMenu, and the list is then reached through BtnLevels or BtnExpert. Items
// are named by a number counted from 1, while the stores and curLevel2 count from 0, so item 12 is
// index 11. A tap on a locked item only sends the video request; the outcome can be checked after
// a further driver step has delivered the host's answer.
class LevelListTest : public FlowFixture {
protected:
    // Gives null when no such node exists, as for the expert items before their list has first
    // been filled.
    LevelItemCtrl* item(const std::string& content, int number) {
        Node* n = find("Canvas/SelectLevel/Scroll/Viewport/" + content + "/Item" + std::to_string(number));
        return n ? n->getComponent<LevelItemCtrl>() : nullptr;
    }
    // The ASSERT leaves only this helper when it fails; the calling test runs on.
    void openList() {
        tap("Canvas/MainMenu/BtnLevels");
        ASSERT_TRUE(shown("Canvas/SelectLevel"));
        driver->step(2); // the grid lays its items out
    }
};

// Follows one skip in two stages: right after the tap only the request has been reported and the
// list is still open, and one frame later the answer unlocks the level, closes the list and starts
// play. The host's default answer is a watched video.
TEST_F(LevelListTest, ALockedLevelOpensByAVideoAndStartsAtOnce) {
    startAtMenu();
    openList();
    Node* easy = find("Canvas/SelectLevel/Scroll/Viewport/EasyContent");
    EXPECT_EQ(easy->childCount(), 90u);
    ASSERT_NE(item("EasyContent", 12), nullptr);
    EXPECT_EQ(item("EasyContent", 1)->state(), LevelItemCtrl::kCurrent);
    EXPECT_EQ(item("EasyContent", 12)->state(), LevelItemCtrl::kNotOpened);
    EXPECT_TRUE(item("EasyContent", 12)->vd->activeSelf());

    const size_t before = events().size();
    tap(item("EasyContent", 12)->node());
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"video", "Easy_skip_lvl_12_start", "1"}}));
    EXPECT_TRUE(shown("Canvas/SelectLevel")) << "nothing happens before the video has been watched";
    driver->step(); // the host's answer arrives
    // Taken from the same mark as before the tap, so entry 0 is the start event already checked
    // and the new ones begin at entry 1.
    const std::vector<Event> after = eventsSince(before);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[1], (Event{"video", "Easy_skip_lvl_12_success", "2"}));
    EXPECT_EQ(after[2], (Event{"normal", "Easy_startgame_lvl_12_deduplication", "0"}));
    // Counts over all the later events, because the comparison at entry 2 alone would not notice a
    // second report further on.
    size_t firstStarts = 0;
    for (auto& e : after)
        firstStarts += e.location == "Easy_startgame_lvl_12_deduplication";
    EXPECT_EQ(firstStarts, 1u) << "the board does not report the first start again";
    EXPECT_TRUE(hasEvent({"normal", "Easy_startgame_lvl_12", "0"}));

    auto& gdm = GameDataManager::instance();
    EXPECT_TRUE(gdm.isEasyOpen2().at(11));
    EXPECT_EQ(gdm.curLevel2(), 11);
    // Skipping to level 12 is expected to leave the furthest level at 89, the last index of 90,
    // not at 11.
    EXPECT_EQ(gdm.maxOpen(), 89);
    EXPECT_TRUE(gdm.isEasyOpen());
    EXPECT_FALSE(shown("Canvas/SelectLevel"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 12");
    EXPECT_EQ(Common::gState, GameState::ePlaying);
}

// Both unsuccessful answers must leave the same result: index 6 still closed, the current level
// still 0 and no success event.
TEST_F(LevelListTest, AFailedOrErroredVideoLeavesTheLevelLockedAndTheListOpen) {
    for (FlowHost::Video answer : {FlowHost::Video::Fail, FlowHost::Video::Error}) {
        SCOPED_TRACE(answer == FlowHost::Video::Fail ? "closed early" : "error");
        startAtMenu();
        host->video = answer;
        openList();
        tap(item("EasyContent", 7)->node());
        // The answer has to be delivered before these checks, or they would pass merely because
        // nothing had happened yet.
        driver->step(3);
        EXPECT_TRUE(shown("Canvas/SelectLevel"));
        EXPECT_FALSE(GameDataManager::instance().isEasyOpen2().at(6));
        EXPECT_EQ(GameDataManager::instance().curLevel2(), 0);
        EXPECT_FALSE(hasEvent({"video", "Easy_skip_lvl_7_success", "2"}));
        // Ends this engine so that the next answer is tried on a newly started game.
        driver.reset();
    }
}

// An expert level stored past the last one (another version's, or damage) is read as the last
// level: its item is the current one and plays at once, instead of no item being current.
TEST_F(LevelListTest, AStoredExpertLevelPastTheLastMakesTheLastLevelCurrent) {
    // The expert level is stored under "easylevel". Writing it straight to the preferences goes
    // past GameDataManager, so its cached levels are dropped on the next line to make it read
    // 5000. With 21 expert levels that becomes index 20, which is item 21.
    engine::Prefs::instance().setInt("easylevel", 5000);
    GameDataManager::instance().forgetCachedLevels();
    startAtMenu();
    tap("Canvas/MainMenu/BtnExpert");
    driver->step();
    LevelItemCtrl* last = item("HardContent", 21);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->state(), LevelItemCtrl::kCurrent);
    tap(last->node());
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 21");
    EXPECT_EQ(Common::gState, GameState::ePlaying);
    EXPECT_EQ(callsOf("showRewardedVideoAd"), 0u);
}

TEST_F(LevelListTest, TheCurrentLevelAndWonLevelsNeedNoVideo) {
    // Expert levels 1 and 2 won, level 3 current but never started (the dial was left).
    BoolArrayStore::write("isHardWin", {true, true});
    // setCurLevel2 writes the level of the mode in Common::gameStage, so the expert mode is
    // selected just for this call; index 2 is item 3. The normal mode is put back before the menu
    // starts.
    Common::gameStage = GameStage::eHard;
    GameDataManager::instance().setCurLevel2(2);
    Common::gameStage = GameStage::eEasy;
    startAtMenu();
    tap("Canvas/MainMenu/BtnExpert");
    driver->step();
    for (int number : {2, 3}) {
        SCOPED_TRACE("item " + std::to_string(number));
        LevelItemCtrl* it = item("HardContent", number);
        ASSERT_NE(it, nullptr);
        EXPECT_FALSE(it->vd->activeSelf());
        EXPECT_FALSE(it->lockObj->activeSelf());
    }
    EXPECT_EQ(item("HardContent", 3)->state(), LevelItemCtrl::kCurrent);
    // Item 4 is neither won nor current, and so shows the opposite of the two items checked in the
    // loop.
    EXPECT_TRUE(item("HardContent", 4)->vd->activeSelf());
    tap(item("HardContent", 3)->node());
    EXPECT_EQ(callsOf("showRewardedVideoAd"), 0u);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 3");
}

// Stores overlapping progress to pin down which state wins when several apply to one item.
TEST_F(LevelListTest, TheItemStatesFollowTheStoredProgress) {
    // Indices 3, 4, 5 and 9 are items 4, 5, 6 and 10. Items 5 and 6 are therefore opened as well,
    // yet must show as current and furthest.
    std::vector<bool> opened(90, false);
    for (int i : {3, 4, 5, 9})
        opened[static_cast<size_t>(i)] = true;
    BoolArrayStore::write("isEasyOpen2", opened);
    engine::Prefs::instance().setInt("maxopen", 5);
    std::vector<bool> won(90, false);
    for (int i = 0; i < 4; ++i)
        won[static_cast<size_t>(i)] = true;
    BoolArrayStore::write("isEasyWin", won); // the menu makes level index 4 current
    startAtMenu();
    openList();
    struct Case {
        int number;
        LevelItemCtrl::State state;
        bool numberShown, wenhao, lock, video;
    };
    // Only the furthest item hides its number and shows wenhao instead. Item 10 lies beyond the
    // furthest level but counts as opened because its own flag is set, while item 11 has no flag
    // and stays locked.
    const Case cases[] = {
        {1, LevelItemCtrl::kOpened, true, false, false, false}, // index 0 is always open
        {2, LevelItemCtrl::kOpened, true, false, false, false}, // won, though never started
        {4, LevelItemCtrl::kOpened, true, false, false, false},
        {5, LevelItemCtrl::kCurrent, true, false, false, false},  // curLevel2
        {6, LevelItemCtrl::kFurthest, false, true, false, false}, // maxOpen
        {10, LevelItemCtrl::kOpened, true, false, false, false},
        {11, LevelItemCtrl::kNotOpened, true, false, true, true}, // never opened
        {90, LevelItemCtrl::kNotOpened, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.number));
        LevelItemCtrl* it = item("EasyContent", c.number);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->state(), c.state);
        EXPECT_EQ(it->lvObj->activeSelf(), c.numberShown);
        EXPECT_EQ(it->wenhao->activeSelf(), c.wenhao);
        EXPECT_EQ(it->lockObj->activeSelf(), c.lock);
        EXPECT_EQ(it->vd->activeSelf(), c.video);
        auto* bg = it->node()->getComponent<engine::Image>();
        // The state's value is the index into bgTextures, so the order of the enum and the order
        // of the textures must change together.
        EXPECT_EQ(bg->sprite(), it->bgTextures.at(static_cast<size_t>(c.state)));
    }
    // An opened item starts its level on a tap.
    tap(item("EasyContent", 10)->node());
    EXPECT_EQ(GameDataManager::instance().curLevel2(), 9);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 10");
    EXPECT_EQ(callsOf("showRewardedVideoAd"), 0u);
}

// The expert items are created on the first visit to their tab, going from 0 to 21, and neither
// list grows when the player switches back.
TEST_F(LevelListTest, TheExpertTabMakesItsItemsOnceAndTheNormalTabReusesItsOwn) {
    startAtMenu();
    openList();
    Node* easy = find("Canvas/SelectLevel/Scroll/Viewport/EasyContent");
    Node* hard = find("Canvas/SelectLevel/Scroll/Viewport/HardContent");
    // The node is kept by pointer because its path changes: there is one highlight, and it moves
    // under whichever tab is selected.
    Node* highlight = find("Canvas/SelectLevel/Tabs/BtnEasy/SelectedBg");
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(hard->childCount(), 0u);
    tap("Canvas/SelectLevel/Tabs/BtnHard");
    EXPECT_EQ(Common::gameStage, GameStage::eHard);
    EXPECT_EQ(hard->childCount(), 21u);
    EXPECT_TRUE(hard->activeSelf());
    EXPECT_FALSE(easy->activeSelf());
    EXPECT_EQ(highlight->parent()->name(), "BtnHard");
    EXPECT_EQ(highlight->siblingIndex(), 0);
    // The offset is relative to the new parent, so the highlight must not keep its place from the
    // other tab.
    EXPECT_EQ(highlight->localPosition(), Vec3(0.f, -2.f, 0.f));
    auto* scroll = find("Canvas/SelectLevel/Scroll")->getComponent<engine::ScrollRect>();
    // The scroll view has to follow the switch, or a drag would still move the hidden list.
    EXPECT_EQ(scroll->content(), hard);

    tap("Canvas/SelectLevel/Tabs/BtnEasy");
    EXPECT_EQ(easy->childCount(), 90u);
    EXPECT_EQ(hard->childCount(), 21u);
    EXPECT_EQ(highlight->parent()->name(), "BtnEasy");
    EXPECT_EQ(scroll->content(), easy);
}

TEST_F(LevelListTest, ThePicturePieceModeListsItsOneLevelAndTheExpertTabStillItsTwentyOne) {
    startAtMenu();
    // Set before the list opens, since the mode decides which items it shows.
    Common::gameStage = GameStage::eQiQiaoBan;
    openList();
    // Counts active items rather than children, because items of the expert list may exist and be
    // hidden.
    Node* hard = find("Canvas/SelectLevel/Scroll/Viewport/HardContent");
    auto shownItems = [&] {
        size_t n = 0;
        for (auto& child : hard->children())
            n += child->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownItems(), 1u);
    ASSERT_NE(item("HardContent", 1), nullptr);
    EXPECT_TRUE(shown("Canvas/SelectLevel/Scroll/Viewport/HardContent/Item1"));

    tap("Canvas/SelectLevel/Tabs/BtnHard");
    EXPECT_EQ(shownItems(), 21u);
    // All 21 are shown with 21 children in total, so the single item from before is reused and not
    // added a second time.
    EXPECT_EQ(hard->childCount(), 21u);
    EXPECT_TRUE(shown("Canvas/SelectLevel/Scroll/Viewport/HardContent/Item21"));
}

// The expert counterpart of the normal skip: item 5 is index 4, the events carry the Hard prefix,
// and the furthest level becomes 20, the last of 21.
TEST_F(LevelListTest, AnExpertSkipReportsItsLevelAndOpensItInTheExpertList) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnExpert");
    // This way in does not use openList, so the frames for laying out the items are stepped here.
    driver->step(2);
    ASSERT_NE(item("HardContent", 5), nullptr);
    EXPECT_EQ(item("HardContent", 5)->state(), LevelItemCtrl::kNotOpened);

    const size_t before = events().size();
    tap(item("HardContent", 5)->node());
    driver->step(); // the host's answer arrives
    const std::vector<Event> after = eventsSince(before);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], (Event{"video", "Hard_skip_lvl_5_start", "1"}));
    EXPECT_EQ(after[1], (Event{"video", "Hard_skip_lvl_5_success", "2"}));
    EXPECT_EQ(after[2], (Event{"normal", "Hard_startgame_lvl_5_deduplication", "0"}));

    auto& gdm = GameDataManager::instance();
    EXPECT_EQ(Common::gameStage, GameStage::eHard);
    const std::vector<bool> opened = BoolArrayStore::read("isHardOpen2");
    // The stored array may be shorter than the list, so its length is checked before index 4 is
    // read.
    ASSERT_GE(opened.size(), 5u);
    EXPECT_TRUE(opened[4]);
    EXPECT_FALSE(gdm.isEasyOpen2().at(4)) << "the normal list is left alone";
    EXPECT_EQ(gdm.curLevel2(), 4);
    EXPECT_EQ(gdm.maxOpen(), 20);
    EXPECT_EQ(textOf("Canvas/TopView/GameIcon/LevelShow"), "Level 5");
}

TEST_F(LevelListTest, ExpertFromTheMenuShowsTheExpertTab) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnExpert");
    EXPECT_TRUE(hasEvent({"button", "home_click_EXPERT", "0"}));
    // One tap must both change the mode and swap the visible list; with only one of them done, the
    // items and the mode would disagree.
    EXPECT_EQ(Common::gameStage, GameStage::eHard);
    EXPECT_TRUE(find("Canvas/SelectLevel/Scroll/Viewport/HardContent")->activeSelf());
    EXPECT_FALSE(find("Canvas/SelectLevel/Scroll/Viewport/EasyContent")->activeSelf());
}

} // namespace
} // namespace flowtest
