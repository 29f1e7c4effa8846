// DesktopHostFixture: a headless engine with the desktop host installed and the bridge bound, its
// analytics in a temporary folder.
#pragma once

#include "app/DesktopHost.hpp"
#include "bridge/BridgeManager.hpp"
#include "bridge/Nativebridge.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/Host.hpp"
#include "progress/Common.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

// Gives a test a headless engine with a desktop host whose data goes to a randomly named folder,
// removed when the fixture is destroyed. start() may run several times in one test: the old engine
// goes first, then the host is swapped, while the folder and its files remain. The node helpers
// take paths below the host's overlay root.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("desktop-host-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all does not throw on a file it cannot delete, which matters
        // in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class DesktopHostFixture : public ::testing::Test {
protected:
    // A static flag, reset so that a value set by an earlier test has no effect here.
    void SetUp() override { Common::NO_AD = false; }
    void TearDown() override {
        driver.reset();
        // Replaces the desktop host while the temporary folder still exists, since members are
        // destroyed after TearDown.
        engine::setCurrentHost(std::make_unique<engine::RecordingHost>());
        engine::HostInbox::drain();
    }

    // Installs a desktop host with these options (analytics in the temporary folder) on a fresh
    // engine and binds the bridge, as start-up does.
    void start(DesktopHostOptions options = {}, int windowWidth = 750, int windowHeight = 1334) {
        driver.reset();
        options.dataFolder = folder.path().string();
        auto desktop = std::make_unique<DesktopHost>(options);
        // A borrowed pointer, taken before the move below. It dangles once another host is
        // installed.
        host = desktop.get();
        engine::setCurrentHost(std::move(desktop));
        engine::HostInbox::drain();
        driver = std::make_unique<engine::TestDriver>(windowWidth, windowHeight);
        driver->engine().service<engine::HostService>();
        BridgeManager::initAds();
        driver->step();
    }

    engine::Node* overlayPart(const std::string& path) const {
        return driver->find(std::string(DesktopHost::kOverlayName) + "/" + path);
    }
    bool showing(const std::string& path) const {
        engine::Node* node = overlayPart(path);
        return node && node->activeInHierarchy();
    }
    void tapNode(const std::string& path) {
        engine::Node* node = overlayPart(path);
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_NE(node, nullptr) << path;
        driver->tap(driver->screenCenter(node));
    }

    TempFolder folder;
    DesktopHost* host = nullptr;
    std::unique_ptr<engine::TestDriver> driver;
};
