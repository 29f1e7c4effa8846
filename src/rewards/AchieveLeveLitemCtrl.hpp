// AchieveLeveLitemCtrl: one line of the achievements list. It shows the current tier of one goal
// (sign-ins, normal levels, expert levels, all levels, hints used) with its progress, its coin
// reward and a claim button, and moves on to the next tier when claimed; after its last tier the
// line shows as finished. The tiers' counters and finished flags live in the preference store.
#pragma once

#include "engine/core/Component.hpp"

#include <string>
#include <vector>

struct AchievementTier;
class GameDataManager;

namespace engine {
class Button;
class Node;
class Text;
} // namespace engine

class AchieveLeveLitemCtrl : public engine::ComponentOf<AchieveLeveLitemCtrl> {
public:
    static constexpr const char* kClassName = "AchieveLeveLitemCtrl";
    static constexpr int kLines = 5;

    // --- set in the item template ---
    engine::Text* detail = nullptr;   // the goal and progress of the shown tier
    engine::Text* reward = nullptr;   // the shown tier's coins
    engine::Node* btnGet = nullptr;   // the claim; its first child covers it while the goal is unmet
    engine::Node* btnGetNo = nullptr; // the finished marker
    engine::Button* btn_Get = nullptr;
    engine::Button* btn_GetNo = nullptr;

    // --- the shown tier ---
    bool isreward = false;   // reached and not yet claimed
    bool isrewarded = false; // the line is finished
    int index = 0;           // which line, 0 to 4
    int coin_reward = 0;
    int id = 0; // the achievement's number, 1 to 18

    void init(int level);
    // Refreshes the item as line `index`: 0 sign-ins, 1 normal, 2 expert, 3 all levels, 4 hints.
    void selection(int index);
    // A claimable line goes to the top of the list.
    void SearchReward();
    void SwichBtn(bool isSwich, bool end);
    void onClickItem();

    void login(int d);
    void Normal();
    void difficult();
    void Sumlevel();
    void prompt();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;

private:
    // The claimed tier gives way to the next one, or the line's last tier finishes it.
    void moveTierOn();
    // The last tier of a line: the flag finishes it, and nothing more can be claimed here.
    void finish(void (GameDataManager::*setFlag)(int));
    void showTier(const std::string& detailText, int coins, int tierId, bool reached);
    // On a line's last tier: a set finished flag makes the line finished instead of claimable.
    void applyFinished(int flag);
    // A line of levels to win (normal or expert): the tier `tier` of `tiers`.
    void levelLine(const AchievementTier* tiers, int count, int tier, const std::vector<bool>& won,
                   const std::string& what, int finishedFlag);
};
