// LuckyCardViewCtrl: the lucky-card box, a bonus screen between a won picture and the win dial.
// The face-down cards gather, shake and spread again; then the player turns one to three of them
// for free, each paying a small amount; then every other card shows what it holds, and each can
// still be taken by watching a rewarded video. The continue button goes on to the win dial.
#pragma once

#include "engine/core/Component.hpp"

#include <vector>

namespace engine {
class Node;
}

class LuckyCardViewCtrl : public engine::ComponentOf<LuckyCardViewCtrl> {
public:
    static constexpr const char* kClassName = "LuckyCardViewCtrl";
    // The card whose place the others gather at while they shake.
    static constexpr int kGatherCard = 4;

    // --- set in the view template ---
    engine::Node* boardTF = nullptr; // each child is one card

    // --- per view ---
    bool canClick = false;       // the shuffle has finished
    std::vector<int> coinsArray; // the values still to hand out
    int openBoxCount = 0;        // accepted card taps
    int canOpenBoxCount = 1;     // free openings of this view: 1, 2 or 3

    // The values every new box starts with, in this order.
    static std::vector<int> startingCoins();
    // The free openings for a random draw r in [0, 1]: 3 below 0.6, 2 below 0.8, else 1.
    static int freeOpeningsFor(float r);

    void shuffleCards();
    void onClickItem(engine::Node* tf);
    void onClickNext();

    void fields(engine::FieldVisitor& v) override;
    const engine::MethodTable& methods() const override;
    void onEnable() override;

private:
    // Shows every face still hidden with its video mark and deals it a value.
    void revealRest();
    static engine::Node* face(engine::Node* card);
    // Takes the card's button away: it can no longer be tapped.
    static void removeButton(engine::Node* card);
};
