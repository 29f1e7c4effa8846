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

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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
    // The same day as the daily challenge keeps it under "JudgeDay".
    static constexpr int kTodayDate = kToday[0] * 10000 + kToday[1] * 100 + kToday[2];
    void SetUp() override;
    void TearDown() override;
    static void resetGlobals();

    // --- level files: 90 normal and 21 expert levels, pictures for the picture levels ---

    void writeAsset(const std::string& relative, const std::string& content);
    void writeMode(const char* mapName, const char* tilesName, int count);
    void writeLevels();

    // --- the game ---

    // The game started on a fresh headless engine at `scene`; the host, the sound and the store
    // stay the fixture's.
    void start(const char* scene, int width, int height);

    // The program's start: the loading scene, as the first scene of a fresh engine.
    void startAtLoading(int width = 750, int height = 1334) {
        start("LoadingScene", width, height);
        driver->step(); // the scene comes in at the start of the frame
    }

    // Straight into the main scene, with what the loading scene would have done.
    void startAtMenu(int width = 750, int height = 1334);
    void bindScene();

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
    std::string textOf(const std::string& path) const;
    // How wide a text node's text is drawn on screen, in pixels, as the window's renderer sets
    // it in its font (SDL_ttf); -1 when it cannot be measured.
    float textWidthOnScreen(const std::string& path) const;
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
    void tap(Node* n);
    void tap(const std::string& path) { tap(find(path)); }

    // Drops every tray piece at its solution place, in tray order, as a finger would.
    void solveLevel();
    void movePointer(Vec2 to, int frames);

    // The centre of a board cell on screen, from the board's tiles (or the picture of a picture
    // level, which covers the cells exactly).
    Vec2 cellScreen(int r, int c) const;

    // Solves the level on the board and waits out the light sweep until the win dial is there.
    Node* winLevel();

    // --- what the host saw ---

    std::vector<Event> events() const { return testsupport::recordedEvents(*host); }
    // The events after the first `skip` ones.
    std::vector<Event> eventsSince(size_t skip) const {
        auto all = events();
        return {all.begin() + static_cast<long>(std::min(skip, all.size())), all.end()};
    }
    bool hasEvent(const Event& e) const;
    size_t callsOf(const std::string& method) const { return host->callsOf(method).size(); }
    std::vector<std::string> toasts() const;
    size_t clicks() const;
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
