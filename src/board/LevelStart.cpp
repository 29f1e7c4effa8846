// LevelStart: the open list, the start events and the rating prompt of a level start.
#include "board/LevelStart.hpp"

#include "bridge/BridgeManager.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"

#include <string>

namespace {

// The normal level whose first start asks for a rating (shown to the player as level 3).
constexpr int kRateAppLevel = 2;

} // namespace

std::vector<bool> LevelStart::record(int level, bool retry) {
    auto& gdm = GameDataManager::instance();
    const std::string number = std::to_string(level + 1);
    std::vector<bool> opened = gdm.openList();
    if (level < 0)
        return opened;
    // A stored list shorter than the level count grows rather than being written past its end.
    if (opened.size() <= static_cast<size_t>(level))
        opened.resize(static_cast<size_t>(level) + 1, false);
    // The daily challenge is played beside the progression: it opens no level of its mode, and
    // a retry of it is not a first start.
    const bool challenge = gdm.isStartChallenge;
    if (!opened[static_cast<size_t>(level)] && !(challenge && retry)) {
        if (challenge && gdm.deduplication() == 1)
            BridgeManager::reportEvent("normal", "DailyChallenge_startgame_deduplication", "0");
        else
            BridgeManager::reportEvent(
                "normal", Common::getModeName() + "_startgame_lvl_" + number + "_deduplication", "0");
        if (Common::gameStage == GameStage::eEasy && level == kRateAppLevel)
            BridgeManager::ShowRateApp();
    }
    if (challenge) {
        BridgeManager::reportEvent("normal", "DailyChallenge_startgame", "0");
        return opened;
    }
    opened[static_cast<size_t>(level)] = true;
    gdm.setOpenList(opened);
    if (!retry)
        BridgeManager::reportEvent("normal", Common::getModeName() + "_startgame_lvl_" + number, "0");
    return opened;
}
