// SignViewCtrl: the daily sign-in board of seven day cells. Today's cell bobs; the player takes
// its coins plainly (the button shows after two seconds) or three times over after a rewarded
// video. Nothing is stored until the coins have landed: then the date and the day advance and
// the view goes. Claims run through the seven cells and start again at the first.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"

#include <string>
#include <vector>

namespace engine {
class Button;
class Node;
} // namespace engine

class SignViewCtrl : public engine::ComponentOf<SignViewCtrl> {
public:
    static constexpr const char* kClassName = "SignViewCtrl";
    // Seconds until the plain claim shows.
    static constexpr float kGetDelay = 2.f;

    // --- set in the view template ---
    engine::Node* signBoard = nullptr; // its children are the day cells, day 1 first
    std::vector<engine::SpritePtr> GameEnglish;
    std::vector<engine::Node*> Game; // nodes whose Image takes GameEnglish[i]

    // The English artwork, when the game shows it.
    void Change();
    // Shows the plain claim ("btnGet").
    void show();
    void onClickGet(engine::Button* self);
    void onClickGetTriple(engine::Button* self);
    // Pays today's cell (three times over for the video claim) and stores the sign-in when the
    // coins have landed.
    void sign(bool isTriple);

    // A claim's coins are on their way: no other claim pays.
    bool claimed() const { return claimed_; }

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;
    void start() override;

private:
    void onClickGetAt(const std::string& path);
    void onClickGetTripleAt(const std::string& path);
    // The cell to claim: signDay, or the first cell when the stored day is out of range.
    int today() const;

    bool claimed_ = false;
};
