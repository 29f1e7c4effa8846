// Leaving levels through the settings dialog: the leave events, the interstitial on every second
// return, and the dialog opened from the menu, which leaves nothing behind.
#include "FlowFixture.hpp"

#include <nlohmann/json.hpp>

namespace flowtest {
namespace {

// Opens the settings dialog from a level or from the menu, leaves it by its buttons, and checks
// the events, the interstitial counter, the banner calls and the sound. The same home button
// behaves differently by where the dialog was opened: it leaves a level that is being played, but
// merely closes the dialog over the menu. Counts are taken just before an action and compared
// after it, because start-up already makes calls of its own.
class SettingsTest : public FlowFixture {
protected:
    // Works over the menu as well as over a level, since the top bar is there in both. The steps
    // at the end let the opening animation finish, so that a tap on a button meets it at its final
    // place.
    void openSettings() {
        tap("Canvas/TopView/BtnSetting");
        ASSERT_TRUE(shown("Canvas/SettingView"));
        ASSERT_TRUE(shown("Canvas/Mask"));
        driver->step(12); // the dialog has grown in
    }
    void leaveThroughSettings() {
        openSettings();
        tap("Canvas/SettingView/BtnHome");
    }
};

TEST_F(SettingsTest, TheSecondLevelLeftThroughSettingsBringsAnInterstitialOnTheWayToTheMenu) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    leaveThroughSettings();
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_FALSE(shown("Canvas/SettingView"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    // The counter goes to 1 on the first return without an advertisement; the second return shows
    // one and sets it back to 0.
    EXPECT_EQ(GameDataManager::instance().showInterstitialAd, 1);
    EXPECT_EQ(callsOf("showInterstitialAd"), 0u);

    tap("Canvas/MainMenu/BtnPlay");
    leaveThroughSettings();
    EXPECT_EQ(callsOf("showInterstitialAd"), 1u);
    EXPECT_EQ(GameDataManager::instance().showInterstitialAd, 0);

    size_t leaves = 0;
    for (auto& e : events())
        leaves += e == Event{"normal", "Easy_back_home_lvl_1", "0"};
    EXPECT_EQ(leaves, 2u);
}

TEST_F(SettingsTest, ALevelThatCannotBeBuiltSaysSoAndSettingsStillLeadBackToTheMenu) {
    // The first normal level's second piece lies off its board at its solution.
    nlohmann::json tiles = nlohmann::json::array();
    // The second piece starts at column 2 and is three cells wide, so it would cover columns 2 to
    // 4 of its row.
    tiles.push_back({{{"r", 0}, {"c", 0}, {"str", "111"}}, {{"r", 1}, {"c", 2}, {"str", "111"}}});
    // Gives the other 89 levels one plain piece each, so the file still holds ninety entries and
    // just the first level is bad.
    for (int i = 1; i < 90; ++i)
        tiles.push_back({{{"r", 0}, {"c", 0}, {"str", "111"}}});
    // Written before the game starts, because the level files are read during start-up.
    writeAsset("LevelData/tiles.json", tiles.dump());
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    // The game counts as started even though the level was refused; the checks below make sure
    // that no start is reported and that the player can still get out.
    ASSERT_TRUE(board->levelRejected());
    EXPECT_EQ(toasts().size(), 1u);
    EXPECT_FALSE(hasEvent({"normal", "Easy_startgame_lvl_1", "0"}));

    leaveThroughSettings();
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_FALSE(shown("Canvas/SettingView"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_FALSE(hasEvent({"normal", "Easy_back_home_lvl_1", "0"})) << "nothing was being played";
}

TEST_F(SettingsTest, OpenedFromTheMenuItsMainMenuButtonOnlyClosesIt) {
    startAtMenu();
    // Taken with the menu already up, whose activation has asked for a banner itself. One more
    // call at the end therefore also shows that closing the dialog did not activate the menu
    // again.
    const size_t banners = callsOf("showBannerAd");
    openSettings();
    const size_t before = events().size();
    tap("Canvas/SettingView/BtnHome");
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_FALSE(shown("Canvas/Mask"));
    EXPECT_EQ(events().size(), before);
    EXPECT_EQ(GameDataManager::instance().showInterstitialAd, 0);
    EXPECT_EQ(callsOf("showBannerAd"), banners + 1) << "only the dialog's own banner request";
}

TEST_F(SettingsTest, TheSoundSwitchStopsTheMusicAndTurnsOnWithoutAClick) {
    startAtMenu();
    openSettings();
    auto* icon = find("Canvas/SettingView/BtnSound/Icon")->getComponent<engine::Image>();
    EXPECT_EQ(icon->sprite()->texture->path, "sprites/flow/icon_sound_on");
    size_t before = clicks();
    tap("Canvas/SettingView/BtnSound");
    EXPECT_EQ(clicks(), before + 1) << "the click plays with the old setting";
    EXPECT_FALSE(GameDataManager::instance().soundon());
    // The default of 1 makes a missing key read as on, so this passes only if the off setting was
    // really stored.
    EXPECT_FALSE(engine::Prefs::instance().getInt("soundon", 1) == 1);
    EXPECT_EQ(icon->sprite()->texture->path, "sprites/flow/icon_sound_off");
    auto* bg = find("Canvas/SettingView/BtnSound")->getComponent<engine::Image>();
    EXPECT_EQ(bg->sprite()->texture->path, "sprites/flow/sound_off_bg");
    const size_t stops = audio->requestsOf(engine::NullAudioOutput::Request::Kind::Stop).size();
    EXPECT_GE(stops, 1u);

    // Counted before the second tap: the greater size afterwards proves that the last play request
    // is a new one, and its clip shows it is the music and not a click.
    const size_t musicBefore = audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play).size();
    before = clicks();
    tap("Canvas/SettingView/BtnSound");
    EXPECT_EQ(clicks(), before) << "switching the sound on is silent";
    EXPECT_TRUE(GameDataManager::instance().soundon());
    auto plays = audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play);
    ASSERT_GT(plays.size(), musicBefore);
    EXPECT_EQ(plays.back().clip, "sounds/music");
}

TEST_F(SettingsTest, TheLevelListFromSettingsAndItsBackButtonReportTheLeftLevel) {
    startAtMenu();
    tap("Canvas/MainMenu/BtnPlay");
    openSettings();
    tap("Canvas/SettingView/BtnLevels");
    EXPECT_TRUE(shown("Canvas/SelectLevel"));
    EXPECT_EQ(Common::gState, GameState::ePlaying) << "the level is still being played";
    // Taken with the list open over a level still in play, so the slice below shows that the back
    // button, and not opening the list, reports the level as left.
    const size_t before = events().size();
    tap("Canvas/SelectLevel/BtnBack");
    EXPECT_EQ(eventsSince(before), (std::vector<Event>{{"normal", "Easy_back_home_lvl_1", "0"}}));
    EXPECT_EQ(Common::gState, GameState::ePause);
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    // Leaving by way of the list does not count towards the interstitial, unlike the settings
    // dialog's home button.
    EXPECT_EQ(GameDataManager::instance().showInterstitialAd, 0);
}

} // namespace
} // namespace flowtest
