// LevelStart: what the board records when the player starts a level: the level marked opened in
// the mode's open list, its first-start event (with the rating prompt on the first start of the
// third normal level), then the start event of the daily challenge or, unless it is a retry, of
// the level. The board calls it only for a level that passed its checks.
#pragma once

#include <vector>

class LevelStart {
public:
    LevelStart() = delete;

    // Records the start of `level` of the current mode and returns the open list as written.
    static std::vector<bool> record(int level, bool retry);
};
