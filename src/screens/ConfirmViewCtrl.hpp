// ConfirmViewCtrl: a dialog that opens the levels by a rewarded video and jumps to a given
// level. It sits on the first child of its template's copy; closing it removes the whole copy.
#pragma once

#include "engine/core/Assets.hpp"
#include "screens/BaseDialog.hpp"

#include <functional>

namespace engine {
class Image;
}

class ConfirmViewCtrl : public engine::ComponentOf<ConfirmViewCtrl, BaseDialog> {
public:
    static constexpr const char* kClassName = "ConfirmViewCtrl";

    using EventCallBack = std::function<void()>;

    int _level = 0;               // the level index to jump to
    EventCallBack _closeCallback; // called when the dialog is closed without the video
    engine::Image* Title = nullptr;
    engine::Image* Video = nullptr;
    engine::Image* Again = nullptr;
    engine::SpritePtr TitleEnglish;
    engine::SpritePtr VideoEnglish;
    engine::SpritePtr AgainEnglish;

    void init(int level, EventCallBack closeCallback);
    // The English artwork, when the game shows it.
    void Change();
    void onClickConfirm();
    void onClickNext();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void start() override;

private:
    // The whole copy of the template: this dialog's parent (or the dialog itself at the top).
    engine::Node* copyRoot() const;
};
