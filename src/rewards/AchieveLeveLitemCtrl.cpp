// AchieveLeveLitemCtrl: the tier tables of the five lines, the button looks and the claim.
#include "rewards/AchieveLeveLitemCtrl.hpp"

#include "bridge/BridgeManager.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "presentation/AudioManager.hpp"
#include "progress/GameDataManager.hpp"
#include "progress/ScreenCalls.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

// One tier of a line: its goal (a level number to win, 1-based, or a count to reach), its coins
// and its achievement number.
struct AchievementTier {
    int goal;
    int coins;
    int id;
};

namespace {

// The saved tier (NormalId) is an index into this table, so inserting or reordering rows would
// change what existing saves point at. NormalId 2 means win level 20 for 200 coins, achievement 6.
constexpr std::array<AchievementTier, 5> kNormalTiers = {
    {{3, 50, 4}, {9, 100, 5}, {20, 200, 6}, {50, 500, 7}, {90, 1000, 8}}};
constexpr std::array<AchievementTier, 4> kExpertTiers = {
    {{1, 50, 9}, {3, 100, 10}, {9, 200, 11}, {21, 500, 12}}};

// Goals here are counts of hint requests, not level numbers.
constexpr std::array<AchievementTier, 5> kHintTiers = {
    {{1, 100, 14}, {3, 500, 15}, {10, 1000, 16}, {30, 1500, 17}, {50, 2000, 18}}};

constexpr std::array<AchievementTier, 3> kSignTiers = {{{1, 50, 1}, {3, 100, 2}, {7, 250, 3}}};

// The sum of the last goals of the normal and expert tables, 90 + 21; it has to change with them.
constexpr int kAllLevels = 111;
constexpr int kAllLevelsCoins = 1500;
constexpr int kAllLevelsId = 13;

int countWon(const std::vector<bool>& won) {
    return static_cast<int>(std::count(won.begin(), won.end(), true));
}

// Level numbers start at 1 and the list at 0. A number of 0 would wrap to a huge index and fail
// the size check, so it reads as not won, as does a level beyond the end of a short list.
bool wonAt(const std::vector<bool>& won, int levelNumber) {
    const size_t i = static_cast<size_t>(levelNumber - 1);
    return i < won.size() && won[i];
}

void show(engine::Node* n, bool on) {
    if (n)
        n->setActive(on);
}

} // namespace

void AchieveLeveLitemCtrl::fields(engine::FieldVisitor& v) {
    v.field("detail", detail);
    v.field("reward", reward);
    v.field("btnGet", btnGet);
    v.field("btnGetNo", btnGetNo);
    v.field("btn_Get", btn_Get);
    v.field("btn_GetNo", btn_GetNo);
    v.field("isreward", isreward);
    v.field("isrewarded", isrewarded);
    v.field("index", index);
    v.field("coin_reward", coin_reward);
    v.field("id", id);
}

const engine::MethodTable& AchieveLeveLitemCtrl::methods() const {
    using engine::MethodTable;
    // Built on the first call and shared by every item; it adds the click handler, under its name,
    // to the methods of Component.
    static const MethodTable table(
        &Component::methods(),
        {MethodTable::method<AchieveLeveLitemCtrl>("onClickItem", &AchieveLeveLitemCtrl::onClickItem)});
    return table;
}

void AchieveLeveLitemCtrl::init(int level) {
    // Kept because onClickItem and moveTierOn choose the line by it later. SearchReward has to
    // come last, as it reads the isreward that selection works out.
    index = level;
    selection(level);
    SearchReward();
}

void AchieveLeveLitemCtrl::selection(int line) {
    switch (line) {
    case 0:
        login(GameDataManager::instance().signDay());
        break;
    case 1:
        Normal();
        break;
    case 2:
        difficult();
        break;
    case 3:
        Sumlevel();
        break;
    case 4:
        prompt();
        break;
    default:
        break;
    }
}

void AchieveLeveLitemCtrl::SearchReward() {
    // Moves a claimable line ahead of its siblings; of several moved in turn, the last one moved
    // ends up first.
    if (isreward)
        node()->setAsFirstSibling();
}

// Besides the texts, this sets what a click relies on: isreward allows the claim, coin_reward is
// paid and id is reported. It leaves isrewarded alone.
void AchieveLeveLitemCtrl::showTier(const std::string& detailText, int coins, int tierId, bool reached) {
    if (detail)
        detail->setText(detailText);
    if (reward)
        reward->setText(std::to_string(coins));
    coin_reward = coins;
    id = tierId;
    isreward = reached;
}

// Has to run after showTier, which would otherwise set isreward again from the goal alone. A flag
// other than 1 changes nothing.
void AchieveLeveLitemCtrl::applyFinished(int flag) {
    if (flag == 1) {
        isreward = false;
        isrewarded = true;
    }
}

// `d` is the day within the current cycle. With tier 1 and d = 2 the line reads "(2/3)" and cannot
// be claimed; once a cycle is complete the count is taken as 7, capped in the text to "(3/3)", and
// it can.
void AchieveLeveLitemCtrl::login(int d) {
    auto& gdm = GameDataManager::instance();
    const int tier = gdm.DayId();
    if (tier >= 0 && tier < static_cast<int>(kSignTiers.size())) {
        const AchievementTier& t = kSignTiers[static_cast<size_t>(tier)];
        const bool last = tier == static_cast<int>(kSignTiers.size()) - 1;
        // A goal once reached stays reached: the day count starts again at 0 after a whole cycle
        // of seven, so a completed cycle counts as every goal of the line met.
        const int count = gdm.signCycles() >= 1 ? kSignTiers.back().goal : d;
        const bool reached = count >= t.goal && !(last && gdm.isDayMax() == 1);
        showTier("Sign in for " + std::to_string(t.goal) + " day in a row (" +
                     std::to_string(std::min(count, t.goal)) + "/" + std::to_string(t.goal) + ")",
                 t.coins, t.id, reached);
        if (last)
            applyFinished(gdm.isDayMax());
    }
    SwichBtn(isreward, false);
}

// Shared by the normal and expert lines. The goal is one particular level, not a number of wins,
// hence "(0/1)" or "(1/1)": at normal tier 1 only a win of level 9, won[8], counts, and winning
// levels 1 to 8 does not reach it.
void AchieveLeveLitemCtrl::levelLine(const AchievementTier* tiers, int count, int tier,
                                     const std::vector<bool>& won, const std::string& what,
                                     int finishedFlag) {
    if (tier >= 0 && tier < count) {
        const AchievementTier& t = tiers[tier];
        const bool reached = wonAt(won, t.goal);
        showTier("Complete " + what + " level " + std::to_string(t.goal) + (reached ? " (1/1)" : " (0/1)"),
                 t.coins, t.id, reached);
        // Only the last tier needs the flag: earlier tiers are left behind when the saved index
        // moves on, but the last one stays shown after it is paid.
        if (tier == count - 1)
            applyFinished(finishedFlag);
    }
    SwichBtn(isreward, false);
}

void AchieveLeveLitemCtrl::Normal() {
    auto& gdm = GameDataManager::instance();
    levelLine(kNormalTiers.data(), static_cast<int>(kNormalTiers.size()), gdm.NormalId(), gdm.isEasyWin(),
              "normal", gdm.isNormalIdMax());
}

void AchieveLeveLitemCtrl::difficult() {
    auto& gdm = GameDataManager::instance();
    levelLine(kExpertTiers.data(), static_cast<int>(kExpertTiers.size()), gdm.DifficultId(), gdm.isHardWin(),
              "expert", gdm.isDifficultIdMax());
}

void AchieveLeveLitemCtrl::Sumlevel() {
    auto& gdm = GameDataManager::instance();
    // Wins of both modes count together: 60 normal and 21 expert wins show "(81/111)".
    const int n = countWon(gdm.isEasyWin()) + countWon(gdm.isHardWin());
    const bool reached = n >= kAllLevels && gdm.isSumlevelMax() != 1;
    showTier("Complete all levels (" + std::to_string(std::min(n, kAllLevels)) + "/" +
                 std::to_string(kAllLevels) + ")",
             kAllLevelsCoins, kAllLevelsId, reached);
    if (!reached && gdm.isSumlevelMax() == 1)
        isrewarded = true;
    SwichBtn(isreward, false);
}

void AchieveLeveLitemCtrl::prompt() {
    auto& gdm = GameDataManager::instance();
    const int tier = gdm.PromptId();
    if (tier >= 0 && tier < static_cast<int>(kHintTiers.size())) {
        const AchievementTier& t = kHintTiers[static_cast<size_t>(tier)];
        const bool last = tier == static_cast<int>(kHintTiers.size()) - 1;
        // The count runs on from tier to tier, so one total can meet several goals: 12 requests
        // allow the tiers of 1, 3 and 10 to be claimed one after another, then show "(12/30)".
        const int p = gdm.PromptNum();
        const int shown = std::min(p, t.goal);
        showTier("Use " + std::to_string(t.goal) + " hint (" + std::to_string(shown) + "/" +
                     std::to_string(t.goal) + ")",
                 t.coins, t.id, p >= t.goal);
        if (last)
            applyFinished(gdm.isPromptIdMax());
    }
    SwichBtn(isreward, false);
}

// Chooses between three looks: claimable (button enabled, cover hidden), finished (btnGetNo shown
// in place of btnGet) and not yet reached (button disabled under its cover). The cover is the
// first child of btnGet, so the order of its children matters.
void AchieveLeveLitemCtrl::SwichBtn(bool isSwich, bool end) {
    engine::Node* cover = btnGet && btnGet->childCount() > 0 ? btnGet->child(0) : nullptr;
    auto finished = [this] {
        show(btnGet, false);
        show(btnGetNo, true);
        if (btn_GetNo)
            btn_GetNo->setInteractable(false);
    };
    if (isSwich) {
        if (btn_Get)
            btn_Get->setInteractable(true);
        show(cover, false);
    } else if (end) {
        finished();
    } else {
        if (btn_Get)
            btn_Get->setInteractable(false);
        show(cover, true);
    }
    // Comes last so that a paid line looks finished whichever branch ran; the redraws pass `end`
    // as false and depend on this.
    if (isrewarded)
        finished();
}

void AchieveLeveLitemCtrl::onClickItem() {
    // isreward is what stops a second payment: the claim below works it out again for the next
    // tier or clears it. The index range matches the cases of moveTierOn, so no coins are paid for
    // a line that has no tier to move on.
    if (!isreward || index < 0 || index > 4)
        return;
    AudioManager::playButtonSound();
    // Both values are copied before the claim, because moveTierOn redraws the line and showTier
    // overwrites the fields. Claiming the first normal tier pays 50 and reports 4, while the
    // fields then hold 100 and 5.
    const int coins = coin_reward;
    const int claimed = id;
    // The tier moves on and its coins are stored in one go; the counter shows them when they land.
    const int paid = GameDataManager::instance().claimCoins(coins, [this] { moveTierOn(); });
    // Uses the amount really added, which is below `coins` when the balance reaches its limit. The
    // coins are stored already, so this must not credit them again.
    ScreenCalls::flyClaimedCoins(paid, node()->position(), {});
    BridgeManager::reportEvent("button", "cliamreward_achievement_" + std::to_string(claimed), "0");
}

// The last step of a tiered line. The saved tier stays on the last row and only the flag marks it
// as paid, so later redraws still have a row to show.
void AchieveLeveLitemCtrl::finish(void (GameDataManager::*setFlag)(int)) {
    (GameDataManager::instance().*setFlag)(1);
    isreward = false;
    isrewarded = true;
    SwichBtn(false, true);
}

// Runs inside claimCoins, so what it writes is stored together with the coins. With three sign-in
// tiers, DayId 0 and 1 move up by one, while 2 sets the flag instead.
void AchieveLeveLitemCtrl::moveTierOn() {
    auto& gdm = GameDataManager::instance();
    switch (index) {
    case 0:
        if (gdm.DayId() < static_cast<int>(kSignTiers.size()) - 1) {
            gdm.setDayId(gdm.DayId() + 1);
            // The redraw can make the next tier claimable at once: on day 3, claiming the goal of
            // 1 leads straight to a reached goal of 3.
            login(gdm.signDay());
        } else {
            finish(&GameDataManager::setIsDayMax);
        }
        break;
    case 1:
        if (gdm.NormalId() < static_cast<int>(kNormalTiers.size()) - 1) {
            gdm.setNormalId(gdm.NormalId() + 1);
            Normal();
        } else {
            finish(&GameDataManager::setIsNormalIdMax);
        }
        break;
    case 2:
        if (gdm.DifficultId() < static_cast<int>(kExpertTiers.size()) - 1) {
            gdm.setDifficultId(gdm.DifficultId() + 1);
            difficult();
        } else {
            finish(&GameDataManager::setIsDifficultIdMax);
        }
        break;
    case 3:
        // This line has a single tier, so there is no index to raise, only the flag. With the flag
        // at 1, Sumlevel finds the goal no longer claimable and sets isrewarded, which keeps the
        // finished look.
        if (gdm.isSumlevelMax() != 1) {
            gdm.setIsSumlevelMax(1);
            SwichBtn(false, true);
        }
        Sumlevel();
        break;
    case 4:
        if (gdm.PromptId() < static_cast<int>(kHintTiers.size()) - 1) {
            gdm.setPromptId(gdm.PromptId() + 1);
            prompt();
        } else {
            finish(&GameDataManager::setIsPromptIdMax);
        }
        break;
    default:
        break;
    }
}
