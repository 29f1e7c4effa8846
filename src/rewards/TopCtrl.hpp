// TopCtrl: the strip at the top of the main screen: the coin total with its rising "+N" label,
// the level caption, the add-coins video button, the settings button and the back-key exit rule.
// It is the only writer of the stored coin total.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class Text;
}

class TopCtrl : public engine::ComponentOf<TopCtrl> {
public:
    static constexpr const char* kClassName = "TopCtrl";

    // The toast of a first back-key press.
    static constexpr const char* kExitToast = "Tap again to exit.";
    // Seconds within which a second back-key press quits.
    static constexpr float kExitWindow = 2.f;

    // --- set in the view template ---
    engine::Text* coinTxt = nullptr;
    engine::Text* levelTxt = nullptr;
    engine::Text* addCoinTxt = nullptr; // inactive while idle
    // --- the exit window ---
    float CountDown0 = 0.f; // game time of the pending first press; 0: none pending
    bool IsTiming = false;

    // "Level " and the current level's number.
    void initLevelTxt();
    void updateCoinTxt();
    // Adds `add` to the stored total (negative spends); a gain of 1 or more shows "+add" rising
    // from the total.
    void addCoin(int add);
    // Coins stored with a claim but still flying: the total leaves them out until they land,
    // and then counts them up with the "+paid" label.
    void holdCoins(int paid);
    void landCoins(int paid);
    void onClickSetting();
    // A rewarded video for WATCHVIDEO_COIN coins.
    void onClickAdd();
    // The back key: a first press shows a toast, a second one within kExitWindow quits.
    void EixtDetection();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;
    void update() override;

private:
    void showGain(int add);
    int inFlight_ = 0;
};
