// DashboardCtrl: the win dial shown after every won level. An arrow swings over a scale of coin
// amounts; the player takes the plain 5 coins, or, after a rewarded video (at once in the daily
// challenge), the amount under the arrow. It is a GameWinCtrl: the claim's flight ends in
// onClickNext (or onClickBack after the daily challenge).
#pragma once

#include "engine/core/Assets.hpp"
#include "rewards/GameWinCtrl.hpp"

#include <string>

namespace engine {
class Button;
class Image;
class Node;
class Text;
} // namespace engine

class DashboardCtrl : public engine::ComponentOf<DashboardCtrl, GameWinCtrl> {
public:
    static constexpr const char* kClassName = "DashboardCtrl";
    // Identifiers of the arrow's swing and of the multiplier button's pulse.
    static constexpr const char* kSwingId = "DashboardSwing";
    static constexpr const char* kPulseId = "DashboardPulse";

    // --- set in the view template ---
    engine::Text* doubleTxt = nullptr; // the amount under the arrow, rewritten every frame
    engine::Text* singleTxt = nullptr; // the plain claim's amount, left as the template has it
    engine::Node* arrowTF = nullptr;
    int multiple = 2; // of the 5-coin level reward: 2, 3, 4 or 6
    engine::Image* Title = nullptr;
    engine::Image* Next = nullptr;
    engine::SpritePtr TitleEnglish;
    engine::SpritePtr NextEnglish;
    engine::Node* Get = nullptr;   // the plain claim, revealed 2 s after the start
    engine::Node* Video = nullptr; // the video mark on the multiplier button
    engine::Button* btnSelf = nullptr;

    // The signed angle in (-180, 180] of an angle in [0, 360).
    static float toLocalAngle(float value);
    // The multiplier and the amount text for an arrow at `degrees` (any value, taken modulo 360).
    static int multipleForAngle(float degrees);

    // The English artwork, when the game shows it.
    void Change();
    void show();
    void onClickDouble(engine::Button* btnSelf);
    void onClickSingle(engine::Button* btnSelf);
    // A claim has started paying; later presses and late video answers pay nothing more.
    bool claimed() const { return claimed_; }

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    // The button named by a scene binding's argument, a path below the view's root.
    engine::Button* buttonAt(const std::string& path) const;
    void onClickDoubleAt(const std::string& path);
    void onClickSingleAt(const std::string& path);
    // The claims' flights start here: both buttons stop taking presses.
    void beginClaim();
    int amount() const;

    bool claimed_ = false;
    bool pausedAll_ = false;
};
