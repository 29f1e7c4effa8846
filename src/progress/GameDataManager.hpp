// GameDataManager: the one process-wide store of the player's progress and of the loaded level
// data. Every saved value is a property that reads or writes the preference store directly on
// each access; only the current level of each mode is cached.
#pragma once

#include "progress/LevelParser.hpp"
#include "progress/TileDataItem.hpp"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameDataManager {
public:
    // The single store, created on first use under a lock (two simultaneous first requests make
    // one instance). It lives until the process ends.
    static GameDataManager& instance();

    // The game reaches the store through instance(). A separate object starts from the creation
    // values (empty level data, no cached current level), which tests and tools use.
    GameDataManager();
    ~GameDataManager();
    GameDataManager(const GameDataManager&) = delete;
    GameDataManager& operator=(const GameDataManager&) = delete;

    // --- level data ---

    // Reads "LevelData/levelsmap", "LevelData/hardlevelmap", "LevelData/tiles" and
    // "LevelData/hardtiles" (in that order), trimmed; the pieces texts are parsed as JSON. A missing
    // or unparsable resource is logged and leaves its mode without levels. Called once at
    // start-up; a second call loads afresh.
    void loadGameLevelData();
    // A new matrix of `level` of the current mode on every call, or nullopt (logged) when the
    // level is missing or malformed or the mode has no level data.
    std::optional<MapMatrix> getMapByLevel(int level) const;
    // A new list of the pieces of `level` of the current mode in document order, or nullopt
    // (logged) as above. A level without pieces gives an empty list, not nullopt.
    std::optional<std::vector<TileDataItem>> getTilesByLevel(int level) const;

    // --- saved progress (keys in the .cpp) ---

    // Every write of a saved value goes through these: false when the store refused it, which is
    // logged once here with the key. The game writes through the properties below.
    static bool saveInt(std::string_view key, int value);
    static bool saveString(std::string_view key, std::string_view value);
    // Runs `changes` and stores every value they write together, all or none: a claim with its
    // coins, a sign-in's date and day with its coins, a win's list with its level.
    static bool saveTogether(const std::function<void()>& changes);
    // Pays `add` coins together with what `changes` writes (the claim they pay for), so that a
    // game ended at any moment keeps either neither or both. Returns what the balance grew by:
    // less than `add` where it stops at the largest 32-bit integer.
    int claimCoins(int add, const std::function<void()>& changes = {});
    // `balance` plus `add`, held within the 32-bit range instead of wrapping round.
    static int addedCoins(int balance, int add);

    // Highest level index reached in the current mode.
    int maxOpen() const;
    void setMaxOpen(int value);
    // Current level index of the current mode. Setting a value at or beyond the mode's level
    // count does nothing; otherwise maxOpen is raised to it if lower, then it is stored.
    int curLevel2();
    void setCurLevel2(int value);
    // Forgets the current levels read from the store, so the next read is the store's again:
    // for a store replaced under a running process (tools, fuzzing).
    void forgetCachedLevels();
    int coins() const;
    void setCoins(int value);
    int coinsOneDay() const;
    void setCoinsOneDay(int value);
    // Days signed in the current seven-day cycle; 7 is stored as 0.
    int signDay() const;
    void setSignDay(int value);
    std::string lastSignedDate() const; // "yyyyMMdd"
    void setLastSignedDate(const std::string& value);
    // Seven-day sign-in cycles completed so far ("signCycles"); the sign-in line's last
    // achievement waits for the first.
    int signCycles() const;
    void setSignCycles(int value);
    bool soundon() const;
    void setSoundon(bool value);
    bool isGuided() const;
    void setIsGuided(bool value);
    bool isEasyOpen() const;
    void setIsEasyOpen(bool value);

    // The daily challenge of the day: chosen (1), its level and mode, won and paid (1).
    int continueChallenge() const;
    void setContinueChallenge(int value);
    int saveChallengeLevel() const;
    void setSaveChallengeLevel(int value);
    std::string saveChallengeGameStage() const; // "easy", "hard" or "null"
    void setSaveChallengeGameStage(const std::string& value);
    int isChallengeSuccess() const;
    void setIsChallengeSuccess(int value);
    // Date (yyyyMMdd as a number) on which the daily challenge was last reset; stores from
    // before it kept a date hold the day of the month (1 to 31).
    int JudgeDay() const;
    void setJudgeDay(int value);
    // Nothing in the game writes this; the board reads it when a level starts.
    int deduplication() const;
    // Achievement tiers and the flags of their last tiers.
    int DayId() const;
    void setDayId(int value);
    int isDayMax() const;
    void setIsDayMax(int value);
    int NormalId() const;
    void setNormalId(int value);
    int isNormalIdMax() const;
    void setIsNormalIdMax(int value);
    int DifficultId() const;
    void setDifficultId(int value);
    int isDifficultIdMax() const;
    void setIsDifficultIdMax(int value);
    int isSumlevelMax() const;
    void setIsSumlevelMax(int value);
    int PromptId() const;
    void setPromptId(int value);
    int isPromptIdMax() const;
    void setIsPromptIdMax(int value);
    // Hint requests, ever.
    int PromptNum() const;
    void setPromptNum(int value);

    // Per-level flags, written back whole with BoolArrayStore under the same key; a setter
    // returns false when the list was not stored (an empty list, or the store refused it).
    std::vector<bool> isEasyOpen2() const; // "isEasyOpen2", 90 x false
    bool setIsEasyOpen2(const std::vector<bool>& list);
    std::vector<bool> isHardOpen2() const; // "isHardOpen2", 21 x false
    bool setIsHardOpen2(const std::vector<bool>& list);
    std::vector<bool> isEasyWin() const; // "isEasyWin", 90 x false
    bool setIsEasyWin(const std::vector<bool>& list);
    std::vector<bool> isHardWin() const; // "isHardWin", 90 x false (90, not 21)
    bool setIsHardWin(const std::vector<bool>& list);
    // The lists of the current mode: the normal mode's, or the expert lists in any other mode.
    std::vector<bool> openList() const;
    bool setOpenList(const std::vector<bool>& list);
    std::vector<bool> winList() const;
    bool setWinList(const std::vector<bool>& list);

    // --- in-memory flags shared by the screens for one run ---

    bool isStartChallenge = false; // the daily challenge is being played
    bool isEnglish = true;         // dialogs swap in their English images
    // Levels left through the settings dialog since the last interstitial on the way to the menu.
    int showInterstitialAd = 0;
    // The level index of a win that has already moved the current level on (stored with the
    // win), until its win screen takes it; -1: none.
    int passedLevel = -1;

private:
    static std::atomic<GameDataManager*> _instance;
    static std::mutex _mlocker;

    std::vector<std::string> _gameMapStringList;
    // The pieces files as text, read again for the level asked for: parsed whole, the two files
    // of a few tens of kilobytes took over three hundred in memory for the whole session.
    std::vector<std::string> _gameMapTileDataList;
    // Current level of eEasy and eHard; -1 until read from the store.
    int _curLevel[2] = {-1, -1};
};
