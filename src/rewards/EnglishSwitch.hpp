// EnglishSwitch: sets the game's English-artwork flag and swaps the artwork of the screen it sits
// on: the loading screen's title and loading image, or a list of images elsewhere (only when the
// device is not set to Chinese). Nothing runs it by itself; a screen's template binds
// LanguageCheck where it wants the swap.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"

#include <string>
#include <vector>

namespace engine {
class Image;
class Node;
} // namespace engine

class EnglishSwitch : public engine::ComponentOf<EnglishSwitch> {
public:
    static constexpr const char* kClassName = "EnglishSwitch";

    bool isLoad = false; // on the loading screen: swaps Title and Load; otherwise the Game list
    engine::SpritePtr LoadEnglish;
    engine::SpritePtr TitleEnglish;
    engine::Image* Title = nullptr;
    engine::Image* Load = nullptr;
    std::vector<engine::SpritePtr> GameEnglish;
    std::vector<engine::Node*> Game; // nodes whose Image takes GameEnglish[i]

    // Whether a system language name is one of the Chinese ones.
    static bool isChinese(const std::string& language);
    // Gives game[i]'s Image the sprite english[i], at its native size except for the second image,
    // which keeps the size its view gives it. `owner` names the caller in the log.
    static void swapArt(const std::vector<engine::Node*>& game, const std::vector<engine::SpritePtr>& english,
                        const char* owner);

    void LanguageCheck();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;

private:
    void swapLoadingArt();
};
