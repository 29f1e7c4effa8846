// The audio output that opens its device in the background: what is kept until the device is
// there, and what happens once it is.
#include "engine/backend/sdl/DeferredAudioOutput.hpp"

#include "engine/platform/NullAudioOutput.hpp"

#include <gtest/gtest.h>

#include <future>

using engine::DeferredAudioOutput;
using engine::NullAudioOutput;
using Kind = NullAudioOutput::Request::Kind;

namespace {

// Checks what DeferredAudioOutput does with requests before and after its device exists. The
// factory it is given waits on a promise, so each test decides when the device appears: it
// releases the promise, waits for the output and then reads what reached the device, a recording
// NullAudioOutput or one that counts its upkeep. The output owns the device, and the tests keep
// only a pointer to it or lend it a counter.
engine::AudioClipPtr clip(const std::string& path) {
    auto c = std::make_shared<engine::AudioClip>();
    c->path = path;
    return c;
}

// An output whose device appears when the test says so; the device is a recording output.
class Deferred : public ::testing::Test {
protected:
    void SetUp() override {
        output = std::make_unique<DeferredAudioOutput>([this]() -> std::unique_ptr<engine::AudioOutput> {
            release.get_future().wait();
            if (!deviceThere)
                return nullptr;
            auto d = std::make_unique<NullAudioOutput>();
            device = d.get();
            return d;
        });
    }
    void TearDown() override {
        // A test that ends before openDevice() leaves the factory waiting, so it is released here.
        // A second set_value() on the same promise throws, hence the flag.
        if (!released)
            release.set_value();
    }
    void openDevice(bool there = true) {
        // Set before the promise, whose release makes it visible to the factory; device may be
        // read once wait() has returned.
        deviceThere = there;
        release.set_value();
        released = true;
        output->wait();
    }

    std::promise<void> release;
    bool released = false;
    bool deviceThere = true;
    NullAudioOutput* device = nullptr;
    // Declared last and so destroyed first, while the promise and the fields the factory uses are
    // still there.
    std::unique_ptr<DeferredAudioOutput> output;
};

TEST_F(Deferred, NothingIsSettledWhileTheDeviceOpens) {
    output->play(0, clip("sounds/music"), true, 0.6f);
    EXPECT_FALSE(output->update());
    EXPECT_FALSE(output->settled());
    EXPECT_TRUE(output->isPlaying(0));
    openDevice();
    EXPECT_TRUE(output->update());
}

TEST_F(Deferred, MusicAskedForBeforeTheDeviceStartsOnItWhenItOpens) {
    output->play(0, clip("sounds/music"), true, 0.6f);
    output->play(1, clip("sounds/click"), false, 1.f); // a click from the first frame: too late now
    output->playOneShot(2, clip("sounds/win"), 1.f);
    openDevice();
    ASSERT_TRUE(device);
    auto plays = device->requestsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 0);
    EXPECT_EQ(plays[0].clip, "sounds/music");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    EXPECT_TRUE(device->requestsOf(Kind::OneShot).empty());
}

TEST_F(Deferred, MusicStoppedOrChangedBeforeTheDeviceIsHonoured) {
    output->play(0, clip("sounds/music"), true, 1.f);
    output->stop(0);
    output->play(1, clip("sounds/music"), true, 1.f);
    output->setVolume(1, 0.25f);
    // The device gets one Play with the latest volume, 0.25 instead of the 1 first asked for; the
    // stopped music on channel 0 is not started at all.
    openDevice();
    auto plays = device->requestsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 1);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
}

TEST_F(Deferred, OnceOpenEveryRequestGoesStraightThrough) {
    openDevice();
    output->play(3, clip("sounds/put"), false, 1.f);
    output->playOneShot(3, clip("sounds/win"), 0.5f);
    output->setVolume(3, 0.8f);
    EXPECT_TRUE(output->isPlaying(3));
    output->stop(3);
    EXPECT_FALSE(output->isPlaying(3));
    const auto& r = device->requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, Kind::Play);
    EXPECT_EQ(r[1].kind, Kind::OneShot);
    EXPECT_EQ(r[2].kind, Kind::Volume);
    EXPECT_EQ(r[3].kind, Kind::Stop);
}

TEST_F(Deferred, WithoutADeviceEverythingIsSilent) {
    output->play(0, clip("sounds/music"), true, 1.f);
    openDevice(false);
    EXPECT_TRUE(output->settled());
    EXPECT_EQ(output->device(), nullptr);
    output->play(0, clip("sounds/music"), true, 1.f);
    output->playOneShot(0, clip("sounds/click"), 1.f);
    EXPECT_FALSE(output->isPlaying(0));
}

} // namespace

namespace {

// A device that counts the upkeep it is given (the SDL output closes its idle device there).
struct UpkeptDevice : NullAudioOutput {
    int* upkeeps = nullptr;
    void upkeep() override { ++*upkeeps; }
};

TEST(DeferredUpkeep, ReachesTheDeviceOnceItIsOpenAndNothingBefore) {
    int upkeeps = 0;
    std::promise<void> release;
    // Shared, so that the factory's lambda can be copied; a lambda that holds a std::future can
    // only be moved.
    std::shared_future<void> released = release.get_future().share();
    DeferredAudioOutput output([&upkeeps, released]() -> std::unique_ptr<engine::AudioOutput> {
        released.wait();
        auto d = std::make_unique<UpkeptDevice>();
        d->upkeeps = &upkeeps;
        return d;
    });
    // Dropped and not made up for later, so the count ends at 2 and not 3.
    output.upkeep();
    EXPECT_EQ(upkeeps, 0);
    release.set_value();
    output.wait();
    output.upkeep();
    output.upkeep();
    EXPECT_EQ(upkeeps, 2);
}

} // namespace
