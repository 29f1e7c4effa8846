// Start-up: the loading scene's bar, the switch to the main scene, and the menu it opens on.
#include "FlowFixture.hpp"

#include "screens/LoadingSceneCtrl.hpp"

namespace flowtest {
namespace {

class StartUpTest : public FlowFixture {};

TEST_F(StartUpTest, TheBarFillsTenUnitsAFrameTo533AndOnlyThenTheMainSceneComesIn) {
    startAtLoading();
    Node* fill = find("Canvas/Loading/Bar1/Bar2");
    ASSERT_NE(fill, nullptr);
    auto* ctrl = find("Canvas/Loading")->getComponent<LoadingSceneCtrl>();
    ASSERT_NE(ctrl, nullptr);
    // The scene's first frame ran the start-up and the first step of the bar.
    EXPECT_FLOAT_EQ(fill->size().x, 10.f);
    EXPECT_TRUE(GameDataManager::instance().getMapByLevel(0).has_value()); // the level files are in
    // However fast the background load is, the main scene waits for the full bar.
    for (int frame = 2; frame <= 53; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        driver->step();
        ASSERT_EQ(find("Canvas/MainMenu"), nullptr) << "the main scene came in at frame " << frame;
    }
    EXPECT_FLOAT_EQ(fill->size().x, 530.f);
    EXPECT_FALSE(ctrl->_isLoaded);
    driver->step();
    EXPECT_FLOAT_EQ(fill->size().x, 533.f);
    EXPECT_TRUE(ctrl->_isLoaded);
    EXPECT_TRUE(ctrl->_asyncOpte->allowSceneActivation());

    ASSERT_TRUE(stepUntilLoaded([&] { return find("Canvas/MainMenu") != nullptr; }));
    bindScene();
    EXPECT_EQ(find("Canvas/Loading"), nullptr);
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    // The bridge object survived the switch and was bound by the loading scene.
    EXPECT_NE(driver->world().findRoot("Nativebridge"), nullptr);
    EXPECT_EQ(callsOf("showBannerAd"), 1u); // the menu's activation asks for the banner
    EXPECT_TRUE(events().empty());          // neither the loading scene nor the menu reports
}

TEST_F(StartUpTest, TheLoadingScreenShowsItsEnglishArtworkAtItsArtworksOwnSize) {
    startAtLoading();
    auto* title = find("Canvas/Loading/Title")->getComponent<engine::Image>();
    auto* load = find("Canvas/Loading/Load")->getComponent<engine::Image>();
    ASSERT_TRUE(title && title->sprite() && load && load->sprite());
    EXPECT_EQ(title->sprite()->texture->path, "sprites/flow/logo_en");
    EXPECT_EQ(load->sprite()->texture->path, "sprites/flow/loading_en");
    EXPECT_EQ(find("Canvas/Loading/Title")->size(), title->sprite()->size());
    EXPECT_TRUE(GameDataManager::instance().isEnglish);
}

} // namespace
} // namespace flowtest
