// MainMenuCtrl: the main menu. Each time it becomes active it builds the board preview behind
// itself, resets the daily challenge on a new date, shows the current level number,
// moves its buttons round once today's challenge is won and offers the daily sign-in on a new
// date. Its buttons lead to the other screens through the screen manager.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

#include <string>

namespace engine {
class Node;
class Text;
} // namespace engine

class MainMenuCtrl : public engine::ComponentOf<MainMenuCtrl> {
public:
    static constexpr const char* kClassName = "MainMenuCtrl";

    // The host toast of the picture-piece entry, whose mode has no levels yet.
    static constexpr const char* kComingSoon = "Coming soon!";

    // --- set in the scene ---
    engine::Text* curLevelTxt = nullptr;
    engine::Node* everychallenge = nullptr;
    engine::Node* play = nullptr;
    engine::Node* hard = nullptr;
    engine::Node* everychallengeBtnBecome = nullptr; // the done mark of today's challenge
    // The daily-challenge button's world position before the buttons moved round; zero: they
    // are in their places.
    engine::Vec3 p{0.f};

    // Today as "yyyyMMdd".
    static std::string todayText();

    // A new calendar date clears the daily challenge's state.
    void JudgeSameDay();
    void onClickPlay();
    void onClickEveryDayPlay();
    void onClickSelectLevel();
    void onClickHard();
    void onClickAchieve();
    // The picture-piece mode has no levels: the entry says so instead of opening an empty board.
    void onClickQiQiaoBan();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;

private:
    void leave();
};
