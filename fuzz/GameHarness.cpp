// The game's start for the fuzz targets: GameStart with a quiet host, then frames until the menu.
#include "GameHarness.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/resources/Resources.hpp"
#include "screens/GameStart.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace fuzzgame {

namespace {

// Answers every call and keeps nothing, so a long run holds no growing record.
class QuietHost : public engine::Host {
public:
    bool call(const std::string& method, const std::vector<engine::HostArg>&) override {
        if (method == "showRewardedVideoAd")
            engine::HostInbox::post({engine::HostInbox::kBridgeObject, "Callback_RewardAd", {}});
        return true;
    }
};

} // namespace

void check(bool ok) {
    if (!ok)
        std::abort();
}

void setUpProcess() {
    static const bool done = [] {
        engine::Log::setPrinting(false);
        const char* assets = std::getenv("GAME_ASSETS_DIR");
        engine::Resources::setRoot(assets && *assets ? assets : GAME_SOURCE_DIR "/assets");
        return true;
    }();
    check(done);
}

std::filesystem::path scratchFolder(const std::string& name) {
    const auto folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder);
    return folder;
}

std::unique_ptr<engine::TestDriver> startGame(const std::string& prefsPath) {
    setUpProcess();
    auto driver = std::make_unique<engine::TestDriver>(750, 1334);
    GameStart start;
    start.services.host = std::make_unique<QuietHost>();
    start.services.audio = std::make_unique<engine::NullAudioOutput>();
    start.services.prefsPath = prefsPath;
    check(::startGame(driver->engine(), std::move(start)));
    // The main scene loads in the background on its own clock: frames with real time between.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!driver->find("Canvas/MainMenu")) {
        check(std::chrono::steady_clock::now() < end);
        driver->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    driver->step(2);
    return driver;
}

bool tapNode(engine::TestDriver& driver, const std::string& path) {
    engine::Node* node = driver.find(path);
    if (!node || !node->activeInHierarchy())
        return false;
    driver.tap(driver.screenCenter(node));
    return true;
}

} // namespace fuzzgame
