// AchievementCtrl: the achievements view, a scrolling list of five lines (sign-ins, normal
// levels, expert levels, all levels, hints used). Each opening builds the lines afresh and orders
// them: claimable lines first, finished ones last. The back button returns to the main menu.
#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class Node;
}

class AchievementCtrl : public engine::ComponentOf<AchievementCtrl> {
public:
    static constexpr const char* kClassName = "AchievementCtrl";

    // --- set in the view ---
    engine::Node* achieveContent = nullptr; // the lines' container; its parent's parent scrolls
    engine::Node* levelItemPrefab = nullptr;

    // Builds or refreshes the five lines and orders them.
    void checkGameStage();
    // Moves the finished lines to the bottom.
    void SearchReward();
    void onClickBack();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;
};
