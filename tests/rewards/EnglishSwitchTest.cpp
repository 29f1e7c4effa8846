// EnglishSwitch: the loading screen's artwork always, another screen's list of images unless
// the device is set to Chinese, with entry 1 keeping its size.
#include "rewards/EnglishSwitch.hpp"

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Node.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Image.hpp"
#include "progress/GameDataManager.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Node;
using engine::Vec2;

class EnglishSwitchTest : public ::testing::Test {
protected:
    // The language setting and the flag are shared by the whole process, so both are put back for
    // the tests that follow.
    void TearDown() override {
        engine::Clock::setSystemLanguage(std::nullopt);
        GameDataManager::instance().isEnglish = true;
    }
    engine::Image* imageNode(const char* name, const char* sprite, Vec2 size) {
        Node* n = root->createChild(name);
        // Setting the sprite leaves this size alone, so a node that later has its sprite's size
        // got it from the switch.
        n->setSize(size);
        auto* image = n->addComponent<engine::Image>();
        image->setSprite(engine::Resources::loadSprite(sprite));
        return image;
    }
    // Gives each language an untouched screen. Nodes and components from the previous pass are
    // destroyed here, so pointers to them must not be used afterwards.
    void fresh() {
        root->destroyNow();
        root = driver.world().createRoot("Screen");
    }
    EnglishSwitch* listSwitch() {
        auto* s = root->addComponent<EnglishSwitch>();
        // Game and GameEnglish are paired by index. The three images start with the same sprite
        // and get three different replacements, so a mix-up in the order would show.
        for (const char* name : {"A", "B", "C"})
            s->Game.push_back(imageNode(name, "sprites/flow/collect", Vec2(10.f, 10.f))->node());
        s->GameEnglish = {engine::Resources::loadSprite("sprites/flow/collect_en"),
                          engine::Resources::loadSprite("sprites/flow/watch_en"),
                          engine::Resources::loadSprite("sprites/flow/later_en")};
        return s;
    }
    engine::TestDriver driver;
    // Has to stay below driver: members are initialised in the order of declaration, and this one
    // needs the driver's world.
    Node* root = driver.world().createRoot("Screen");
};

TEST_F(EnglishSwitchTest, OnAnyOtherLanguageTheListSwapsAndEntryOneKeepsItsSize) {
    for (const char* language : {"English", "French", "Japanese"}) {
        SCOPED_TRACE(language);
        engine::Clock::setSystemLanguage(std::string(language));
        // Cleared first, so that finding it set afterwards is proof of what LanguageCheck did.
        GameDataManager::instance().isEnglish = false;
        fresh();
        EnglishSwitch* s = listSwitch();
        s->LanguageCheck();
        EXPECT_TRUE(GameDataManager::instance().isEnglish);
        for (size_t i = 0; i < 3; ++i) {
            auto* image = s->Game[i]->getComponent<engine::Image>();
            EXPECT_EQ(image->sprite(), s->GameEnglish[i]);
            // Entries 0 and 2 take the size of their new sprite, while entry 1 changes its sprite
            // but stays at 10 by 10.
            EXPECT_EQ(s->Game[i]->size(), i == 1 ? Vec2(10.f, 10.f) : s->GameEnglish[i]->size()) << i;
        }
    }
}

TEST_F(EnglishSwitchTest, OnChineseTheFlagIsSetButTheListStaysAsItIs) {
    for (const char* language : {"Chinese", "ChineseSimplified", "ChineseTraditional"}) {
        SCOPED_TRACE(language);
        engine::Clock::setSystemLanguage(std::string(language));
        GameDataManager::instance().isEnglish = false;
        fresh();
        EnglishSwitch* s = listSwitch();
        s->LanguageCheck();
        // The flag is set on a Chinese device too, so it does not tell which language the device
        // has; the unchanged list does.
        EXPECT_TRUE(GameDataManager::instance().isEnglish);
        for (Node* n : s->Game) {
            EXPECT_EQ(n->getComponent<engine::Image>()->sprite()->texture->path, "sprites/flow/collect");
            EXPECT_EQ(n->size(), Vec2(10.f, 10.f));
        }
    }
}

TEST_F(EnglishSwitchTest, TheLoadingScreenTakesItsEnglishTitleAndCaptionWhateverTheLanguage) {
    for (const char* language : {"Chinese", "English"}) {
        SCOPED_TRACE(language);
        engine::Clock::setSystemLanguage(std::string(language));
        fresh();
        auto* s = root->addComponent<EnglishSwitch>();
        // Selects the loading screen's branch, which works on Title and Load. The Game lists stay
        // empty here, and running under Chinese as well as English shows that this branch does not
        // depend on the language.
        s->isLoad = true;
        s->Title = imageNode("Title", "sprites/flow/logo", Vec2(10.f, 10.f));
        s->Load = imageNode("Load", "sprites/flow/loading", Vec2(10.f, 10.f));
        s->TitleEnglish = engine::Resources::loadSprite("sprites/flow/logo_en");
        s->LoadEnglish = engine::Resources::loadSprite("sprites/flow/loading_en");
        s->LanguageCheck();
        EXPECT_EQ(s->Title->sprite(), s->TitleEnglish);
        EXPECT_EQ(s->Load->sprite(), s->LoadEnglish);
        EXPECT_EQ(s->Title->node()->size(), s->TitleEnglish->size());
        EXPECT_EQ(s->Load->node()->size(), s->LoadEnglish->size());
    }
}

} // namespace
