// BaseDialog: the base of the game's dialogs: a grow-in whenever the dialog becomes active.
#pragma once

#include "engine/core/Component.hpp"

class BaseDialog : public engine::Component {
public:
    static constexpr float kOpenSeconds = 0.15f;
    static constexpr float kStartScale = 0.01f;

    // From 0.01 to full size in kOpenSeconds on the default curve.
    void openAnimation();

    // Subclasses that have their own activation work call this first.
    void onEnable() override;

protected:
    BaseDialog() = default;
    BaseDialog(const BaseDialog&) = default;
};
