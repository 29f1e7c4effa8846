// BridgeFixture: a headless engine with a recording host, the host messages service and the
// advertisement switch back at its shipped value.
#pragma once

#include "bridge/Nativebridge.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Engine.hpp"
#include "engine/platform/Host.hpp"
#include "progress/Common.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<engine::RecordingHost>();
        host = recording.get();
        engine::setCurrentHost(std::move(recording));
        engine::HostInbox::drain();
        driver = std::make_unique<engine::TestDriver>();
        driver->engine().service<engine::HostService>();
        Common::NO_AD = false;
    }
    void TearDown() override {
        driver.reset();
        engine::HostInbox::drain();
        Common::NO_AD = false;
    }

    engine::Engine& engine() { return driver->engine(); }

    // Runs one frame whose engine time is `seconds`.
    void frameAt(double seconds) { engine().step(static_cast<float>(seconds - engine().time())); }

    // A host answer, delivered in the next frame as the host's would be.
    void hostSays(const std::string& method, const std::string& text = {}) {
        engine::HostInbox::post({"Nativebridge", method, text});
    }

    std::vector<std::string> methodsCalled() const {
        std::vector<std::string> out;
        for (auto& c : host->calls)
            out.push_back(c.method);
        return out;
    }

    engine::RecordingHost* host = nullptr;
    std::unique_ptr<engine::TestDriver> driver;
};
