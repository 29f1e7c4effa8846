// GameWinCtrl: the win screen's controller. Its activation advances the current level of the
// mode; its two ways out go on to the next level or back to the main menu. The win dial
// (DashboardCtrl) is one.
#pragma once

#include "engine/core/Component.hpp"

class GameWinCtrl : public engine::ComponentOf<GameWinCtrl> {
public:
    static constexpr const char* kClassName = "GameWinCtrl";

    // The host toast after the mode's last level.
    static constexpr const char* kLastLevelToast = "Please look forward to more levels!";

    // The won level was the mode's last one: there is no next level.
    bool isEndLevel = false;

    void onClickNext();
    void onClickBack();
    void gotoMainmenu();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    // The activation work runs once per copy of the screen.
    void awake() override;
};
