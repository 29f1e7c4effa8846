// The mixer output on SDL's dummy audio driver, which plays in real time without a sound card.
#include "engine/backend/sdl/SdlAudioOutput.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Builds the clip by hand from a bare name: `path` is what the log reports, `filePath` the WAV in
// the source tree. The file is not checked here, so a made-up name gives a clip with no sound
// behind it.
engine::AudioClipPtr clip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->path = "sounds/" + name;
    c->filePath = std::string(GAME_SOURCE_DIR) + "/assets/sounds/" + name + ".wav";
    return c;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before `open()`, since SDL picks its audio driver from the environment when
        // audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        output = engine::SdlAudioOutput::open();
        ASSERT_TRUE(output) << "the dummy driver always opens";
    }
    void TearDown() override {
        // The output is destroyed while the variable is still set, so the dummy driver is named
        // for its whole life, reopenings included.
        output.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    // Waits (in real time, as the mixer plays) until the channel falls silent.
    bool endsWithin(int channel, int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            if (!output->isPlaying(channel))
                return true;
            SDL_Delay(10);
        }
        // Asked once more after the last sleep, so a channel that falls silent in the final 10 ms
        // still counts.
        return !output->isPlaying(channel);
    }
    std::unique_ptr<engine::SdlAudioOutput> output;
};

TEST_F(Audio, AClipPlaysOnItsChannelUntilItEnds) {
    output->play(0, clip("click"), false, 1.f);
    EXPECT_TRUE(output->isPlaying(0));
    EXPECT_FALSE(output->isPlaying(1));
    EXPECT_TRUE(endsWithin(0, 5000)) << "a 50 ms click ends";
}

TEST_F(Audio, ALoopingClipPlaysUntilStopped) {
    output->play(3, clip("click"), true, 0.5f);
    SDL_Delay(200); // four times the clip's length
    EXPECT_TRUE(output->isPlaying(3));
    output->stop(3);
    // Checked with no delay: a stop must show at once, not when the mixer next runs.
    EXPECT_FALSE(output->isPlaying(3));
}

TEST_F(Audio, PlayingAgainRestartsTheChannelInsteadOfAddingASecondSound) {
    output->play(0, clip("put"), false, 1.f);
    output->play(0, clip("click"), false, 1.f);
    EXPECT_TRUE(output->isPlaying(0));
    // The 200 ms piece sound was cut: the channel is free once the 50 ms click is over.
    EXPECT_TRUE(endsWithin(0, 5000));
}

TEST_F(Audio, OneShotsSoundOverTheChannelAndStopWithIt) {
    output->play(1, clip("music"), true, 1.f);
    output->playOneShot(1, clip("win"), 1.f);
    // Channel 2 never gets a `play`, so its `isPlaying` below can only be true through the
    // one-shot.
    output->playOneShot(2, clip("win"), 1.f);
    output->stop(1);
    EXPECT_FALSE(output->isPlaying(1)) << "the music and its one-shot are both silenced";
    EXPECT_TRUE(output->isPlaying(2)) << "another channel's one-shot plays on";
}

TEST_F(Audio, ChannelsBeyondTheFirstFewAreMadeOnDemand) {
    // Looped, so the channel is still sounding however late the checks come. Asking about an
    // unused or negative channel must simply answer false.
    output->play(40, clip("click"), true, 1.f);
    EXPECT_TRUE(output->isPlaying(40));
    EXPECT_FALSE(output->isPlaying(39));
    EXPECT_FALSE(output->isPlaying(-1));
    output->stop(40);
}

TEST_F(Audio, AMissingClipPlaysNothingAndIsReportedOnce) {
    engine::Log::Capture log;
    auto gone = clip("nothing-here");
    output->play(0, gone, false, 1.f);
    output->play(0, gone, false, 1.f);
    output->playOneShot(0, gone, 1.f);
    EXPECT_FALSE(output->isPlaying(0));
    // One report for all three calls above, whether the clip was played or sent as a one-shot.
    EXPECT_EQ(log.count("sounds/nothing-here"), 1u);
    output->play(0, nullptr, false, 1.f);
    EXPECT_FALSE(output->isPlaying(0));
}

// The threads of this process that SDL runs a sound device on.
int soundThreads() {
    // Linux lists each thread of the process as a folder here, with its name in `comm`. A thread
    // that ends between the listing and the read leaves `name` empty and is not counted.
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("SDLAudio", 0) == 0)
            ++n;
    }
    return n;
}

// Atomic because a wake may come from a thread other than the test's.
std::atomic<int> wakes{0};
void countWake() {
    ++wakes;
}

// Calls upkeep as the main loop would, each frame, until the device has gone.
bool deviceGoesWithin(engine::SdlAudioOutput& output, int milliseconds) {
    for (int waited = 0; waited < milliseconds && output.deviceOpen(); waited += 10) {
        output.upkeep();
        SDL_Delay(10);
    }
    return !output.deviceOpen();
}

TEST_F(Audio, TheDeviceGoesWhenNothingHasSoundedForAWhileAndComesBackForTheNextSound) {
    engine::Engine::setWaker(&countWake);
    // The counter is shared by the whole process, so it starts afresh here.
    wakes = 0;
    EXPECT_TRUE(output->deviceOpen());
    for (int waited = 0; waited < 1000 && soundThreads() == 0; waited += 10)
        SDL_Delay(10); // the thread names itself once it runs
    EXPECT_EQ(soundThreads(), 1);
    output->play(0, clip("click"), false, 1.f);
    EXPECT_TRUE(deviceGoesWithin(*output, 5000));
    // `deviceOpen()` turns false before the device's thread has ended, hence a second wait, on the
    // thread itself.
    for (int waited = 0; waited < 2000 && soundThreads() > 0; waited += 10)
        SDL_Delay(10); // the close finishes on a worker
    EXPECT_EQ(soundThreads(), 0) << "no thread left to wake up";
    EXPECT_GE(wakes.load(), 1) << "the main loop was woken to let the device go";
    EXPECT_FALSE(output->isPlaying(0));

    // No `upkeep` runs between this call and the checks: `play` itself must open the device.
    output->play(0, clip("put"), false, 1.f);
    EXPECT_TRUE(output->deviceOpen());
    EXPECT_TRUE(output->isPlaying(0));
    EXPECT_TRUE(endsWithin(0, 5000)) << "the sound plays to its end on the device opened again";
    EXPECT_TRUE(deviceGoesWithin(*output, 5000));
    output->playOneShot(2, clip("click"), 1.f);
    EXPECT_TRUE(output->deviceOpen()) << "a one-shot opens it too";
    EXPECT_TRUE(output->isPlaying(2));
    // Reached even after a failed check, as EXPECT does not leave the test; otherwise later tests
    // would go on calling `countWake`.
    engine::Engine::setWaker(nullptr);
}

TEST_F(Audio, TheDeviceStaysWhileTheMusicPlaysAndGoesOnceItIsStopped) {
    output->play(1, clip("music"), true, 1.f);
    // Frames to milliseconds: if the limit were one second's worth of frames, this would give 1000
    // and the loop below would last at least 3 seconds.
    const int idleMs = engine::SdlAudioOutput::kIdleFrames * 1000 / engine::ClipMixer::kRate;
    for (int waited = 0; waited < 3 * idleMs; waited += 10) {
        output->upkeep();
        SDL_Delay(10);
    }
    EXPECT_TRUE(output->deviceOpen());
    EXPECT_TRUE(output->isPlaying(1));
    output->stop(1);
    EXPECT_TRUE(deviceGoesWithin(*output, 5000));
    // The device is closed by now; unlike `play`, neither call may open it.
    output->stop(1);
    output->setVolume(1, 0.5f);
    EXPECT_FALSE(output->deviceOpen()) << "stopping and volume need no device";
}

// Outside the fixture, whose SetUp requires an output to open.
TEST(AudioDevice, NoDeviceMeansNoOutputAndOneLogLine) {
    engine::Log::Capture log;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto output = engine::SdlAudioOutput::open();
    // Cleared before the checks, so the bad driver name cannot reach later tests.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(output);
    EXPECT_EQ(log.count("No audio device"), 1u);
}

} // namespace
