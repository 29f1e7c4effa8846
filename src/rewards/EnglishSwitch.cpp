// EnglishSwitch: the English artwork of a screen, chosen by the system language.
#include "rewards/EnglishSwitch.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"
#include "progress/GameDataManager.hpp"

// LanguageCheck, reachable by name through the method table, raises the game-wide isEnglish flag
// and then picks one of two swaps. With isLoad set, the title and loading image change whatever
// the system language is; otherwise the Game list changes unless that language is Chinese. The
// list swap is static and works only on what it is passed, so it needs no EnglishSwitch instance.
void EnglishSwitch::fields(engine::FieldVisitor& v) {
    v.field("isLoad", isLoad);
    v.field("LoadEnglish", LoadEnglish);
    v.field("TitleEnglish", TitleEnglish);
    v.field("Title", Title);
    v.field("Load", Load);
    v.field("GameEnglish", GameEnglish);
    v.field("Game", Game);
}

const engine::MethodTable& EnglishSwitch::methods() const {
    using engine::MethodTable;
    static const MethodTable table(
        &Component::methods(),
        {MethodTable::method<EnglishSwitch>("LanguageCheck", &EnglishSwitch::LanguageCheck)});
    return table;
}

bool EnglishSwitch::isChinese(const std::string& language) {
    return language == "Chinese" || language == "ChineseSimplified" || language == "ChineseTraditional" ||
           language == "Chinese Simplified" || language == "Chinese Traditional";
}

void EnglishSwitch::swapLoadingArt() {
    // The sprite goes in before setNativeSize, which takes the size from the sprite then set;
    // either image may be left unbound.
    if (Title) {
        Title->setSprite(TitleEnglish);
        Title->setNativeSize();
    }
    if (Load) {
        Load->setSprite(LoadEnglish);
        Load->setNativeSize();
    }
}

void EnglishSwitch::LanguageCheck() {
    GameDataManager::instance().isEnglish = true;
    if (isLoad) {
        swapLoadingArt();
        return;
    }
    if (isChinese(engine::Clock::systemLanguage()))
        return;
    swapArt(Game, GameEnglish, "EnglishSwitch");
}

void EnglishSwitch::swapArt(const std::vector<engine::Node*>& game,
                            const std::vector<engine::SpritePtr>& english, const char* owner) {
    for (size_t i = 0; i < game.size(); ++i) {
        // Pairing is by index, so a null node or one without an Image still uses up its slot:
        // game[2] gets english[2] even when game[1] is null.
        engine::Image* image = game[i] ? game[i]->getComponent<engine::Image>() : nullptr;
        if (!image)
            continue;
        // With three images and two sprites, image 2 is logged and keeps its old artwork.
        if (i >= english.size()) {
            engine::Log::warning(std::string(owner) + ": no English artwork for image " + std::to_string(i));
            continue;
        }
        image->setSprite(english[i]);
        if (i != 1)
            image->setNativeSize();
    }
}
