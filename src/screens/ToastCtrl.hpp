// ToastCtrl: an in-game toast that shows one message line for two seconds.
#pragma once

#include "engine/core/Component.hpp"

#include <string>

namespace engine {
class Text;
}

class ToastCtrl : public engine::ComponentOf<ToastCtrl> {
public:
    static constexpr const char* kClassName = "ToastCtrl";
    static constexpr float kShowSeconds = 2.f;

    engine::Text* msgTxt = nullptr;

    // Shows `msg`; a second message within the two seconds replaces it and starts them again.
    void showMessage(const std::string& msg);
    void hideMessage();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
};
