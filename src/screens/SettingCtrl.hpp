// SettingCtrl: the settings dialog: the sound switch, and the ways out to the main menu, to the
// level list or back to the game.
#pragma once

#include "engine/core/Assets.hpp"
#include "screens/BaseDialog.hpp"

#include <vector>

namespace engine {
class Image;
}

class SettingCtrl : public engine::ComponentOf<SettingCtrl, BaseDialog> {
public:
    static constexpr const char* kClassName = "SettingCtrl";

    // Entry 0 while the sound is on, entry 1 while it is off.
    std::vector<engine::SpritePtr> soundbg;
    std::vector<engine::SpritePtr> sound;
    engine::Image* soundTF = nullptr;   // shows the icon
    engine::Image* soundbgTF = nullptr; // shows the background

    // Starts or stops the music for the stored switch and shows its images.
    void setSoundIMG();
    void onClickMain();
    void onClickSelectLevel();
    void onClickSound();
    void onClickClose();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;
};
