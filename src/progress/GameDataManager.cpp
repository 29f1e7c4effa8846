// GameDataManager: the singleton, the level holder and every saved property with its key.
#include "progress/GameDataManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "progress/BoolArrayStore.hpp"
#include "progress/Common.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Shared accessor for the preference store. Most properties below read through it on every call
// and hold no copy in the object, so a value changed in the store shows at the next read. The
// exception is the current level, cached in `_curLevel`.
engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

// Only a stored 1 counts as true. The fallback applies just when the key is absent: with fallback
// true, a stored 0 or 2 still reads as false.
bool readBool(const char* key, bool fallback) {
    return prefs().getInt(key, fallback ? 1 : 0) == 1;
}

// Goes through saveInt so that a failed write is logged; the setters built on it return nothing.
void writeBool(const char* key, bool value) {
    GameDataManager::saveInt(key, value ? 1 : 0);
}

// The slot of `_curLevel` for the current mode, or -1 for a mode that keeps no current level.
int curLevelSlot() {
    // The slot depends on the global mode at the moment of the call, so a caller that changes
    // Common::gameStage in between addresses another level.
    switch (Common::gameStage) {
    case GameStage::eEasy:
        return 0;
    case GameStage::eHard:
        return 1;
    default:
        return -1;
    }
}

// The normal mode's current level lives under "hardlevel" and the expert mode's under
// "easylevel": the names are the wrong way round, and saved progress depends on exactly that.
const char* curLevelKey(int slot) {
    return slot == 1 ? "easylevel" : "hardlevel";
}

// Never destroyed: the game reads its data while its world is torn down, also when an engine
// kept in a static ends after function statics would have been destroyed.
std::unique_ptr<GameDataManager>& instanceHolder() {
    static auto* holder = new std::unique_ptr<GameDataManager>();
    return *holder;
}

} // namespace

// Raw pointer for quick lock-free lookup; ownership stays with the unique_ptr in instanceHolder().
std::atomic<GameDataManager*> GameDataManager::_instance{nullptr};
std::mutex GameDataManager::_mlocker;

// Double-checked creation: once the object exists, callers take only the atomic load and never the
// lock.
GameDataManager& GameDataManager::instance() {
    // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
    // finished object.
    GameDataManager* current = _instance.load(std::memory_order_acquire);
    if (!current) {
        std::lock_guard lock(_mlocker);
        // Second look under the lock: another thread may have created the object while this one
        // waited. Without it, the holder would be reassigned and the first object destroyed while
        // in use. Relaxed is enough because the mutex already orders the accesses.
        current = _instance.load(std::memory_order_relaxed);
        if (!current) {
            instanceHolder() = std::make_unique<GameDataManager>();
            current = instanceHolder().get();
            // Published last, after construction and after the holder owns the object.
            _instance.store(current, std::memory_order_release);
        }
    }
    return *current;
}

GameDataManager::GameDataManager() = default;
GameDataManager::~GameDataManager() = default;

// --- level data ---

void GameDataManager::loadGameLevelData() {
    // Both lists are emptied first, so loading again replaces the data; appending would leave the
    // old texts at the indexes the getters use.
    _gameMapStringList.clear();
    _gameMapTileDataList.clear();
    auto load = [](const char* path) {
        std::optional<std::string> text = engine::Resources::loadText(path);
        if (!text) {
            engine::Log::error(std::string("GameDataManager: level resource ") + path + " is missing");
            // A missing resource still yields an empty text, which is pushed like any other, so
            // later entries keep their index.
            return std::string();
        }
        return LevelParser::trim(*text);
    };
    // Push order is the lookup: index 0 serves eEasy (0) and index 1 serves eHard (1). The piece
    // files below follow the same order.
    _gameMapStringList.push_back(load("LevelData/levelsmap"));
    _gameMapStringList.push_back(load("LevelData/hardlevelmap"));
    for (const char* path : {"LevelData/tiles", "LevelData/hardtiles"}) {
        std::string text = load(path);
        // Checks syntax without building a document. An empty text is not valid JSON either, so a
        // missing piece file logs twice: once as missing, once here.
        if (!nlohmann::json::accept(text)) {
            engine::Log::error(std::string("GameDataManager: level resource ") + path + " is not valid JSON");
            text.clear(); // every level of this mode reads as missing
        }
        // Pushed even when cleared, otherwise the hard mode's pieces would slide into the easy
        // mode's slot.
        _gameMapTileDataList.push_back(std::move(text));
    }
}

std::optional<MapMatrix> GameDataManager::getMapByLevel(int level) const {
    const auto stage = static_cast<std::int32_t>(Common::gameStage);
    // Two maps are loaded, so eQiQiaoBan (2) fails this check and gets nullopt. Before
    // loadGameLevelData has run the list is empty and every mode ends here.
    if (stage < 0 || static_cast<size_t>(stage) >= _gameMapStringList.size()) {
        engine::Log::error("GameDataManager: no level data for mode " + Common::stageName(Common::gameStage));
        return std::nullopt;
    }
    std::string why;
    auto matrix = LevelParser::parseMap(_gameMapStringList[static_cast<size_t>(stage)], level, &why);
    if (!matrix)
        engine::Log::error("GameDataManager: map of level index " + std::to_string(level) + " in mode " +
                           Common::stageName(Common::gameStage) + ": " + why);
    return matrix;
}

// Parses the mode's whole piece text on each call to extract one level, so keep the result instead
// of calling repeatedly.
std::optional<std::vector<TileDataItem>> GameDataManager::getTilesByLevel(int level) const {
    const auto stage = static_cast<std::int32_t>(Common::gameStage);
    if (stage < 0 || static_cast<size_t>(stage) >= _gameMapTileDataList.size()) {
        engine::Log::error("GameDataManager: no level data for mode " + Common::stageName(Common::gameStage));
        return std::nullopt;
    }
    const std::string& text = _gameMapTileDataList[static_cast<size_t>(stage)];
    // The third argument turns exceptions off: bad text, including one cleared at load, gives a
    // discarded value, which is tested next.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        document = nlohmann::json(); // null: the level reads as missing
    std::string why;
    auto tiles = LevelParser::parseTiles(document, level, &why);
    if (!tiles)
        engine::Log::error("GameDataManager: pieces of level index " + std::to_string(level) + " in mode " +
                           Common::stageName(Common::gameStage) + ": " + why);
    return tiles;
}

// --- saved progress ---

namespace {

// Hands the store's result through unchanged after logging a failure. The void setters drop that
// result, so the log line is the only trace of their failed writes.
bool reported(bool saved, std::string_view key) {
    if (!saved)
        engine::Log::error("GameDataManager: '" + std::string(key) + "' was not saved");
    return saved;
}

} // namespace

bool GameDataManager::saveInt(std::string_view key, int value) {
    return reported(prefs().setInt(key, value), key);
}

bool GameDataManager::saveString(std::string_view key, std::string_view value) {
    return reported(prefs().setString(key, value), key);
}

// The label stands where a key would, since the callback may write several.
bool GameDataManager::saveTogether(const std::function<void()>& changes) {
    return reported(prefs().batch(changes), "a change of several values");
}

int GameDataManager::addedCoins(int balance, int add) {
    // Summed in 64 bits because int would overflow: 2147483645 + 5 is 2147483650, which the clamp
    // brings back to 2147483647. A negative `add` is held at the int minimum, not at zero.
    const std::int64_t sum = static_cast<std::int64_t>(balance) + add;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}

// Returns the coins the balance could really take, which may be less than `add`: with 2147483645
// in hand, claiming 5 returns 2.
int GameDataManager::claimCoins(int add, const std::function<void()>& changes) {
    const int before = coins();
    const int after = addedCoins(before, add);
    saveTogether([&] {
        // Calling an empty std::function would throw, so a claim without further changes skips it.
        if (changes)
            changes();
        // Written after the callback and computed before it, so a balance that `changes` sets
        // itself is overwritten here.
        setCoins(after);
    });
    return after - before;
}

// The easy mode uses the bare key; the others append the enumerator's name, as in "maxopen_eHard".
// Renaming an enumerator's text in stageName would therefore orphan saved progress.
int GameDataManager::maxOpen() const {
    const std::string key =
        Common::gameStage == GameStage::eEasy ? "maxopen" : "maxopen_" + Common::stageName(Common::gameStage);
    return prefs().getInt(key, 0);
}

// Stores any value, a lower one included; the rule that it only rises is kept by setCurLevel2. The
// key must be built exactly as in maxOpen.
void GameDataManager::setMaxOpen(int value) {
    const std::string key =
        Common::gameStage == GameStage::eEasy ? "maxopen" : "maxopen_" + Common::stageName(Common::gameStage);
    saveInt(key, value);
}

// Reads the store once per mode and then answers from `_curLevel`, where a negative entry means
// not read yet.
int GameDataManager::curLevel2() {
    const int slot = curLevelSlot();
    if (slot < 0)
        return 0; // the picture-piece mode has its one level and keeps no current level
    if (_curLevel[slot] < 0) {
        // A stored level outside the mode's range (written by another version of the game, or
        // damaged) would open a level that does not exist: the nearest level that does is read.
        const int stored = prefs().getInt(curLevelKey(slot), 0);
        // Easy has 90 levels, so `last` is 89 and a stored 120 is read as 89. The max keeps the
        // upper bound from falling below 0, which std::clamp does not allow.
        const int last = std::max(Common::levelCount() - 1, 0);
        _curLevel[slot] = std::clamp(stored, 0, last);
        // The corrected level goes into the cache only; the store keeps its old value until
        // setCurLevel2 writes a new one.
        if (_curLevel[slot] != stored)
            engine::Log::warning("GameDataManager: the stored current level " + std::to_string(stored) +
                                 " is outside the mode's levels; level " + std::to_string(_curLevel[slot]) +
                                 " is played");
    }
    return _curLevel[slot];
}

// Makes the next curLevel2 of either mode read the store again, needed after the keys change by
// any way other than setCurLevel2.
void GameDataManager::forgetCachedLevels() {
    _curLevel[0] = _curLevel[1] = -1;
}

void GameDataManager::setCurLevel2(int value) {
    const int slot = curLevelSlot();
    // The current level never leaves the mode's range through here: a value past the last level
    // (or below the first) is ignored, as is any value in a mode without a current level.
    if (slot < 0 || value < 0 || value >= Common::levelCount())
        return;
    // Raised, never lowered: going back to level 3 with 10 already reached leaves 10.
    if (maxOpen() < value)
        setMaxOpen(value);
    saveInt(curLevelKey(slot), value);
    // The cache follows even if the write failed, so the running game continues at the chosen
    // level.
    _curLevel[slot] = value;
}

int GameDataManager::coins() const {
    return prefs().getInt("coins", 0);
}
void GameDataManager::setCoins(int value) {
    saveInt("coins", value);
}

// Starts at 1 when nothing is stored, unlike the coin balance, which starts at 0.
int GameDataManager::coinsOneDay() const {
    return prefs().getInt("coinsOneDay", 1);
}
void GameDataManager::setCoinsOneDay(int value) {
    saveInt("coinsOneDay", value);
}

int GameDataManager::signDay() const {
    return prefs().getInt("signday", 0);
}
// The seventh sign-in closes the cycle, so 7 is kept as 0.
void GameDataManager::setSignDay(int value) {
    // Only exactly 7 wraps; 6 stays 6 and 8 would be stored as 8.
    saveInt("signday", value == 7 ? 0 : value);
}

std::string GameDataManager::lastSignedDate() const {
    return prefs().getString("lastSignedDate", "");
}
void GameDataManager::setLastSignedDate(const std::string& value) {
    saveString("lastSignedDate", value);
}

int GameDataManager::signCycles() const {
    return prefs().getInt("signCycles", 0);
}
void GameDataManager::setSignCycles(int value) {
    saveInt("signCycles", value);
}

// Sound is on until a choice is saved. AudioManager asks here before every sound it plays.
bool GameDataManager::soundon() const {
    return readBool("soundon", true);
}
// Saves the switch only; music already playing goes on until AudioManager::audioClose is called.
void GameDataManager::setSoundon(bool value) {
    writeBool("soundon", value);
}

bool GameDataManager::isGuided() const {
    return readBool("isGuided", false);
}
void GameDataManager::setIsGuided(bool value) {
    writeBool("isGuided", value);
}

// A single flag under its own key, separate from the per-level list "isEasyOpen2".
bool GameDataManager::isEasyOpen() const {
    return readBool("isEasyOpen", false);
}
void GameDataManager::setIsEasyOpen(bool value) {
    writeBool("isEasyOpen", value);
}

// The integer properties from here to PromptNum are stored as given, with no range check, so
// callers keep the limits.
int GameDataManager::continueChallenge() const {
    return prefs().getInt("continueChallenge", 0);
}
void GameDataManager::setContinueChallenge(int value) {
    saveInt("continueChallenge", value);
}
int GameDataManager::saveChallengeLevel() const {
    return prefs().getInt("saveChallengeLevel", 0);
}
void GameDataManager::setSaveChallengeLevel(int value) {
    saveInt("saveChallengeLevel", value);
}
// With nothing stored this returns the four-letter text "null", not an empty string, so compare
// against that word.
std::string GameDataManager::saveChallengeGameStage() const {
    return prefs().getString("saveChallengeGameStage", "null");
}
void GameDataManager::setSaveChallengeGameStage(const std::string& value) {
    saveString("saveChallengeGameStage", value);
}
// An int, not a bool: a stored value other than 0 or 1 comes back as it is.
int GameDataManager::isChallengeSuccess() const {
    return prefs().getInt("isChallengeSuccess", 0);
}
void GameDataManager::setIsChallengeSuccess(int value) {
    saveInt("isChallengeSuccess", value);
}
int GameDataManager::JudgeDay() const {
    return prefs().getInt("JudgeDay", 0);
}
void GameDataManager::setJudgeDay(int value) {
    saveInt("JudgeDay", value);
}
int GameDataManager::deduplication() const {
    return prefs().getInt("deduplication", 0);
}
int GameDataManager::DayId() const {
    return prefs().getInt("DayId", 0);
}
void GameDataManager::setDayId(int value) {
    saveInt("DayId", value);
}
int GameDataManager::isDayMax() const {
    return prefs().getInt("isDayMax", 0);
}
void GameDataManager::setIsDayMax(int value) {
    saveInt("isDayMax", value);
}
int GameDataManager::NormalId() const {
    return prefs().getInt("NormalId", 0);
}
void GameDataManager::setNormalId(int value) {
    saveInt("NormalId", value);
}
int GameDataManager::isNormalIdMax() const {
    return prefs().getInt("isNormalIdMax", 0);
}
void GameDataManager::setIsNormalIdMax(int value) {
    saveInt("isNormalIdMax", value);
}
int GameDataManager::DifficultId() const {
    return prefs().getInt("DifficultId", 0);
}
void GameDataManager::setDifficultId(int value) {
    saveInt("DifficultId", value);
}
int GameDataManager::isDifficultIdMax() const {
    return prefs().getInt("isDifficultIdMax", 0);
}
void GameDataManager::setIsDifficultIdMax(int value) {
    saveInt("isDifficultIdMax", value);
}
int GameDataManager::isSumlevelMax() const {
    return prefs().getInt("isSumlevelMax", 0);
}
void GameDataManager::setIsSumlevelMax(int value) {
    saveInt("isSumlevelMax", value);
}
int GameDataManager::PromptId() const {
    return prefs().getInt("PromptId", 0);
}
void GameDataManager::setPromptId(int value) {
    saveInt("PromptId", value);
}
int GameDataManager::isPromptIdMax() const {
    return prefs().getInt("isPromptIdMax", 0);
}
void GameDataManager::setIsPromptIdMax(int value) {
    saveInt("isPromptIdMax", value);
}
int GameDataManager::PromptNum() const {
    return prefs().getInt("PromptNum", 0);
}
void GameDataManager::setPromptNum(int value) {
    saveInt("PromptNum", value);
}

// The 90 false entries appear only while the key is absent. A stored list keeps its own length, so
// check the size before indexing by level.
std::vector<bool> GameDataManager::isEasyOpen2() const {
    return BoolArrayStore::read("isEasyOpen2", false, Common::SUM_LEVEL_ARRAY[0]);
}
std::vector<bool> GameDataManager::isHardOpen2() const {
    return BoolArrayStore::read("isHardOpen2", false, Common::SUM_LEVEL_ARRAY[1]);
}
std::vector<bool> GameDataManager::isEasyWin() const {
    return BoolArrayStore::read("isEasyWin", false, Common::SUM_LEVEL_ARRAY[0]);
}
// Sized like the normal mode's list on purpose: saved games carry 90 entries under this key.
std::vector<bool> GameDataManager::isHardWin() const {
    return BoolArrayStore::read("isHardWin", false, Common::SUM_LEVEL_ARRAY[0]);
}
// An empty list is refused with false and the stored one stays, so this cannot be used to clear
// progress.
bool GameDataManager::setIsEasyOpen2(const std::vector<bool>& list) {
    return BoolArrayStore::write("isEasyOpen2", list);
}
bool GameDataManager::setIsHardOpen2(const std::vector<bool>& list) {
    return BoolArrayStore::write("isHardOpen2", list);
}
bool GameDataManager::setIsEasyWin(const std::vector<bool>& list) {
    return BoolArrayStore::write("isEasyWin", list);
}
bool GameDataManager::setIsHardWin(const std::vector<bool>& list) {
    return BoolArrayStore::write("isHardWin", list);
}

// Each mode other than eEasy shares the hard lists, eQiQiaoBan included.
std::vector<bool> GameDataManager::openList() const {
    return Common::gameStage == GameStage::eEasy ? isEasyOpen2() : isHardOpen2();
}
// Picks the list by the mode at the time of the call, so a list taken from openList must be
// written back before the mode changes.
bool GameDataManager::setOpenList(const std::vector<bool>& list) {
    return Common::gameStage == GameStage::eEasy ? setIsEasyOpen2(list) : setIsHardOpen2(list);
}
std::vector<bool> GameDataManager::winList() const {
    return Common::gameStage == GameStage::eEasy ? isEasyWin() : isHardWin();
}
// Replaces the whole list: read winList, change the level's entry, then pass everything back.
bool GameDataManager::setWinList(const std::vector<bool>& list) {
    return Common::gameStage == GameStage::eEasy ? setIsEasyWin(list) : setIsHardWin(list);
}
