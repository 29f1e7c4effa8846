// FlowFixture: the whole game on the headless backend as a player meets it: the shipped scenes
// and templates over small level files of the fixture's own (every level one or two rows of
// three cells, so any level index can be played in a few frames), a real preference file in a
// temporary folder, a recording host that answers rewarded videos on a later frame, silent audio
// that records what was played, and a player who taps buttons and drags pieces on screen.
#pragma once

#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "bridge/BridgeManager.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/HostService.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/resources/SceneLoadOperation.hpp"
#include "engine/resources/SceneManager.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "progress/Common.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/GameManager.hpp"
#include "screens/GameStart.hpp"
#include "support/RecordedEvents.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace flowtest {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// The host's part in a test: every call is recorded, and a rewarded-video request is answered
// as a phone would, by an inbound message that the engine delivers in a later frame.
class FlowHost : public engine::RecordingHost {
public:
    enum class Video { Watch, Fail, Error, Silent };
    Video video = Video::Watch;

    bool call(const std::string& method, const std::vector<engine::HostArg>& args) override {
        RecordingHost::call(method, args);
        if (method == "showRewardedVideoAd") {
            const char* answer = video == Video::Watch   ? "Callback_RewardAd"
                                 : video == Video::Fail  ? "Callback_File"
                                 : video == Video::Error ? "Callback_Error"
                                                         : nullptr;
            if (answer)
                engine::HostInbox::post({"Nativebridge", answer, {}});
        }
        return true;
    }
};

using Event = testsupport::RecordedEvent;

class FlowFixture : public ::testing::Test {
protected:
    static constexpr int kToday[3] = {2024, 5, 17};

    void SetUp() override {
        static int counter = 0;
        base_ = fs::temp_directory_path() /
                ("flow-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(base_);
        fs::create_directories(base_ / "assets");
        const char* real = std::getenv("GAME_ASSETS_DIR");
        shipped_ = real ? fs::path(real) : fs::path(GAME_SOURCE_DIR) / "assets";
        for (const char* dir : {"prefabs", "sprites", "materials", "fonts", "scenes", "sounds"})
            if (fs::exists(shipped_ / dir))
                fs::create_directory_symlink(shipped_ / dir, base_ / "assets" / dir);
        writeLevels();
        engine::Resources::setRoot((base_ / "assets").string());
        engine::Prefs::open((base_ / "prefs.db").string());

        auto recording = std::make_unique<FlowHost>();
        host = recording.get();
        engine::setCurrentHost(std::move(recording));
        engine::HostInbox::drain();
        auto out = std::make_unique<engine::NullAudioOutput>();
        audio = out.get();
        engine::setAudioOutput(std::move(out));

        engine::Clock::setNow(engine::Clock::date(kToday[0], kToday[1], kToday[2], 10, 0, 0));
        engine::Clock::setSystemLanguage(std::string("English"));
        engine::Random::seed(11);
        resetGlobals();
        // Signed in today: the menu makes no sign-in offer unless a test asks for one.
        GameDataManager::instance().setLastSignedDate("20240517");
    }

    void TearDown() override {
        driver.reset();
        engine::setCurrentHost(nullptr);
        engine::setAudioOutput(nullptr);
        engine::HostInbox::drain();
        engine::Prefs::close();
        engine::Resources::setRoot(shipped_.string());
        engine::Clock::setNow(std::nullopt);
        engine::Clock::setSystemLanguage(std::nullopt);
        resetGlobals();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    static void resetGlobals() {
        Common::NO_AD = false;
        Common::gState = GameState::eReady;
        Common::isGeniusLevel = false;
        auto& gdm = GameDataManager::instance();
        gdm.isStartChallenge = false;
        gdm.isEnglish = true;
        gdm.showInterstitialAd = 0;
        // The current-level cache outlives a preference file; point it at the fresh one.
        if (engine::Prefs::isOpen())
            for (GameStage stage : {GameStage::eEasy, GameStage::eHard}) {
                Common::gameStage = stage;
                gdm.setCurLevel2(0);
            }
        Common::gameStage = GameStage::eEasy;
    }

    // --- level files: 90 normal and 21 expert levels, pictures for the picture levels ---

    void writeAsset(const std::string& relative, const std::string& content) {
        fs::path path = base_ / "assets" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Rows of three cells, each row one piece.
    static std::pair<std::string, nlohmann::json> rowsLevel(int rows) {
        std::string map;
        nlohmann::json pieces = nlohmann::json::array();
        for (int r = 0; r < rows; ++r) {
            map += "111,\n";
            pieces.push_back({{"r", r}, {"c", 0}, {"str", "111"}});
        }
        return {map, pieces};
    }

    void writeMode(const char* mapName, const char* tilesName, int count) {
        std::string map;
        nlohmann::json tiles = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            // The first normal level has two pieces, so the guide has a second step.
            auto [rows, pieces] = rowsLevel(i == 0 ? 2 : 1);
            map += "---lv" + std::to_string(i) + "---\n" + rows;
            tiles.push_back(pieces);
        }
        map += "---lv" + std::to_string(count) + "---\n";
        writeAsset(std::string("LevelData/") + mapName + ".txt", map);
        writeAsset(std::string("LevelData/") + tilesName + ".json", tiles.dump());
    }

    void writeLevels() {
        writeMode("levelsmap", "tiles", 90);
        writeMode("hardlevelmap", "hardtiles", 21);
        auto svg = [](int w, int h, const char* fill) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
                   std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
                   std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>";
        };
        for (int level : Common::GENIUS_LEVEL_ARRAY) {
            const std::string n = std::to_string(level + 1);
            writeAsset("GeniusImages/" + n + "-1.svg", svg(700, 71, "#3a7"));
            writeAsset("GeniusImages/" + n + "-1.sheet.json", R"({"columns": 10, "rows": 1, "count": 10})");
            writeAsset("GeniusImages/" + n + "-2.svg", svg(210, 71, "#7a3"));
        }
    }

    // --- the game ---

    // The game started on a fresh headless engine at `scene`; the host, the sound and the store
    // stay the fixture's.
    void start(const char* scene, int width, int height) {
        driver = std::make_unique<engine::TestDriver>(width, height);
        GameStart start;
        start.scene = scene;
        ASSERT_TRUE(startGame(driver->engine(), std::move(start)));
    }

    // The program's start: the loading scene, as the first scene of a fresh engine.
    void startAtLoading(int width = 750, int height = 1334) {
        start("LoadingScene", width, height);
        driver->step(); // the scene comes in at the start of the frame
    }

    // Straight into the main scene, with what the loading scene would have done.
    void startAtMenu(int width = 750, int height = 1334) {
        start("MainScene", width, height);
        GameDataManager::instance().loadGameLevelData();
        BridgeManager::initAds();
        driver->step(2);
        bindScene();
    }

    void bindScene() {
        gm = GameManager::instance();
        ASSERT_NE(gm, nullptr);
        board = gm->gameCtrl();
        ASSERT_NE(board, nullptr);
    }

    // Steps frames until the predicate holds, letting real time pass between them: a background
    // scene load finishes on its own clock, not the test's frames. False after `seconds`.
    template <class Pred> bool stepUntilLoaded(Pred pred, double seconds = 20.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            driver->step();
            if (!pred())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // --- what is on screen ---

    Node* find(const std::string& path) const { return driver->find(path); }
    Node* canvasChild(const std::string& name) const { return find("Canvas/" + name); }
    bool shown(const std::string& path) const {
        Node* n = find(path);
        return n && n->activeInHierarchy();
    }
    std::string textOf(const std::string& path) const {
        Node* n = find(path);
        auto* t = n ? n->getComponent<engine::Text>() : nullptr;
        return t ? t->text() : std::string("<no text at " + path + ">");
    }
    // The copy of an overlay template under the screen manager, by its root's name.
    Node* overlay(const std::string& name) const {
        Node* canvas = find("Canvas");
        for (auto& child : canvas->children())
            if (child->name() == name && !child->destroyPending())
                return child.get();
        return nullptr;
    }

    // --- the player ---

    // Taps the middle of a node's rectangle on screen. The node must be showing.
    void tap(Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->activeInHierarchy()) << n->path() << " is not showing";
        driver->tap(driver->screenCenter(n));
    }
    void tap(const std::string& path) { tap(find(path)); }

    // Drops every tray piece at its solution place, in tray order, as a finger would.
    void solveLevel() {
        ASSERT_FALSE(board->levelRejected());
        const size_t count = board->_tileGroupArray.size();
        ASSERT_GT(count, 0u);
        for (size_t k = 0; k < count; ++k) {
            Node* slot = board->_tileGroupArray[k];
            Node* group = slot->find("Group");
            ASSERT_NE(group, nullptr) << "slot " << k << " is empty";
            auto* piece = group->getComponent<TileGroupCtrl>();
            const Vec2 lift = driver->screenPosition(slot);
            driver->press(lift);
            driver->step();
            driver->stepUntil([&] { return board->_touchedTileGroup != nullptr; }, 30);
            ASSERT_EQ(board->_touchedTileGroup, group) << "slot " << k << " was not lifted";
            movePointer(lift + Vec2(0.f, 30.f), 1);
            // The first tile's offset from the finger, read on screen, puts it on its cell.
            TileCtrl* first = nullptr;
            for (TileCtrl* t : piece->tiles())
                if (!t->isBlank) {
                    first = t;
                    break;
                }
            ASSERT_NE(first, nullptr);
            const Vec2 offset = driver->screenPosition(first->node()) - engine::Input::pointerPosition();
            const Vec2 target =
                cellScreen(piece->resultRow + first->row, piece->resultCol + first->col) - offset;
            movePointer(target, 4);
            driver->step();
            driver->release(target);
            driver->step(3);
        }
    }

    void movePointer(Vec2 to, int frames) {
        const Vec2 from = engine::Input::pointerPosition();
        for (int i = 1; i <= frames; ++i) {
            driver->move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            driver->step();
        }
    }

    // The centre of a board cell on screen, from the board's tiles (or the picture of a picture
    // level, which covers the cells exactly).
    Vec2 cellScreen(int r, int c) const {
        std::vector<TileCtrl*> tiles;
        for (auto& child : board->playBoard->children())
            if (auto* t = child->getComponent<TileCtrl>())
                tiles.push_back(t);
        if (!tiles.empty()) {
            TileCtrl* ref = tiles.front();
            for (TileCtrl* t : tiles)
                if (t->row == r && t->col == c)
                    return driver->screenCenter(t->node());
            engine::Rect rect = driver->screenRect(ref->node());
            return {rect.center().x + static_cast<float>(c - ref->col) * rect.width,
                    rect.center().y - static_cast<float>(r - ref->row) * rect.height};
        }
        const int rows = static_cast<int>(board->_mapInfoArray.size());
        const int cols = rows ? static_cast<int>(board->_mapInfoArray[0].size()) : 1;
        engine::Rect picture = driver->screenRect(board->playBoard);
        const float cw = picture.width / static_cast<float>(cols),
                    ch = picture.height / static_cast<float>(rows);
        return {picture.x + (static_cast<float>(c) + 0.5f) * cw,
                picture.y + picture.height - (static_cast<float>(r) + 0.5f) * ch};
    }

    // Solves the level on the board and waits out the light sweep until the win dial is there.
    Node* winLevel() {
        solveLevel();
        Node* dial = nullptr;
        driver->stepUntil([&] { return (dial = overlay("DashboardView")) != nullptr; }, 200);
        EXPECT_NE(dial, nullptr) << "no win dial after the level";
        driver->step(); // the dial starts
        return dial;
    }

    // --- what the host saw ---

    std::vector<Event> events() const { return testsupport::recordedEvents(*host); }
    // The events after the first `skip` ones.
    std::vector<Event> eventsSince(size_t skip) const {
        auto all = events();
        return {all.begin() + static_cast<long>(std::min(skip, all.size())), all.end()};
    }
    bool hasEvent(const Event& e) const {
        for (auto& x : events())
            if (x == e)
                return true;
        return false;
    }
    size_t callsOf(const std::string& method) const { return host->callsOf(method).size(); }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (auto& c : host->callsOf("showTips"))
            if (!c.args.empty())
                if (auto* s = std::get_if<std::string>(&c.args[0]))
                    out.push_back(*s);
        return out;
    }
    size_t clicks() const {
        size_t n = 0;
        for (auto& r : audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play))
            n += r.clip == "sounds/click";
        return n;
    }

    std::unique_ptr<engine::TestDriver> driver;
    FlowHost* host = nullptr;
    engine::NullAudioOutput* audio = nullptr;
    GameManager* gm = nullptr;
    GameCtrl* board = nullptr;

private:
    fs::path base_;
    fs::path shipped_;
};

} // namespace flowtest
