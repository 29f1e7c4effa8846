// Common: the game-wide constants, the level tables and the few globals every screen reads
// (the mode being played, what the board is doing). Static members only; nothing here is saved.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The mode. Its numeric value indexes the per-mode tables and the level files.
enum class GameStage : std::int32_t { eEasy = 0, eHard = 1, eQiQiaoBan = 2 };

// What the board is doing; touches, hints and retry only work while ePlaying.
enum class GameState : std::int32_t { eReady = 0, ePlaying = 1, eHinting = 2, ePause = 3 };

enum class Platform : std::int32_t { tt = 0, IOS = 1, ANDROID = 2 };

enum class Platforms : std::int32_t { EDITOR = 0, ANDROID = 1, IOS = 2 };

class Common {
public:
    Common() = delete;

    // --- globals, read and written directly ---

    // Build switch: when set, host services do nothing and a rewarded video pays at once.
    static inline bool NO_AD = false;
    // Level indexes below this are always open in the level list; from here on a closed level can
    // be opened by a rewarded video.
    static inline int VIDEO_LEVEL_BEGIN = 1;
    static inline GameState gState = GameState::eReady;
    // True while the normal-mode level on the board is a picture level.
    static inline bool isGeniusLevel = false;
    static inline GameStage gameStage = GameStage::eEasy;

    // Normal-mode level indexes that are picture levels. 21 is listed twice; the table is only
    // ever tested for membership.
    static constexpr std::array<int, 30> GENIUS_LEVEL_ARRAY = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                               11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                               21, 22, 21, 37, 43, 49, 55, 61, 67, 73};
    // Number of levels of each mode, indexed by GameStage.
    static constexpr std::array<int, 3> SUM_LEVEL_ARRAY = {90, 21, 1};

    // --- constants ---

    static constexpr Platform currentPlatform = Platform::ANDROID;
    static constexpr float TILE_WIDTH = 70.0f;
    static constexpr float TILE_HEIGHT = 71.0f; // 71, not 70: board rows are a unit taller
    static constexpr int FINGER_DISTANCE = 200; // a dragged piece floats this far above the finger
    static constexpr int WATCHVIDEO_COIN = 100;
    static constexpr int SHARE_COIN = 100;
    static constexpr int WIN_ADD_COIN = 5;
    static constexpr int DEFAULT_OPEN = 0;
    static constexpr float TILE_GROUP_SCALE = 0.5f; // a piece's slot in the tray
    static constexpr int VIEW_DELTA_Y = -200;
    static constexpr int INTERVAL_FRAMES = 10;
    // Coins a hint costs; with fewer the hint asks for a rewarded video instead.
    static constexpr int HINT_PRICE = 100;
    // A picture level's sheet is cut into board cells, this many images to a board row in
    // row-major order, whatever the board's own width.
    static constexpr int GENIUS_SHEET_COLUMNS = 10;

    // "Easy", "Hard", or the empty text for any other mode; the first word of most analytics
    // locations.
    static std::string getModeName();
    // Today's local date as "yyyymmdd", the form the sign-in and the daily challenge store.
    static std::string todayText();

    // --- helpers over the tables ---

    // The enumerator's own name ("eEasy", "eHard", "eQiQiaoBan"); part of a saved key.
    static std::string stageName(GameStage stage);
    // SUM_LEVEL_ARRAY for `stage`; 0 for a value outside the enumeration.
    static int levelCount(GameStage stage);
    // The level count of the current mode.
    static int levelCount() { return levelCount(gameStage); }
    // Whether `level` occurs anywhere in GENIUS_LEVEL_ARRAY (the mode is not looked at).
    static bool isInGeniusLevelArray(int level);
    // The picture sheet's image of board cell (row, col); -1 for a cell no sheet holds (a
    // negative row or column, or a column from GENIUS_SHEET_COLUMNS on).
    static long geniusSheetIndex(int row, int col);
};
