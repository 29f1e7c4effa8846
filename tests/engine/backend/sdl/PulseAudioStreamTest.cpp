// The mixer's own stream on a real PulseAudio server: a private one started for each test with a
// null sink (which plays in real time without a sound card) on a socket of its own. Skipped
// where the server program is not installed. The null sink is told not to rewind: on this
// server's version its rewind at the end of a stream's first underrun can leave it playing
// nothing, with any client.
#include "engine/backend/sdl/PulseAudioStream.hpp"
#include "engine/backend/sdl/SdlAudioOutput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

engine::AudioClipPtr clip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->path = "sounds/" + name;
    c->filePath = std::string(GAME_SOURCE_DIR) + "/assets/sounds/" + name + ".wav";
    return c;
}

std::string serverProgram() {
    for (const char* p : {"/usr/bin/pulseaudio", "/usr/local/bin/pulseaudio"})
        if (access(p, X_OK) == 0)
            return p;
    return {};
}

class Pulse : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string program = serverProgram();
        if (program.empty())
            GTEST_SKIP() << "no PulseAudio server program installed";
        dir = fs::temp_directory_path() / ("pulse-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string socket = (dir / "native").string();
        // Its home and runtime folders are the test's own, so it meets no other server's files.
        const std::string home = "HOME=" + dir.string(), runtime = "XDG_RUNTIME_DIR=" + dir.string(),
                          config = "XDG_CONFIG_HOME=" + dir.string(), path = "PATH=/usr/bin:/bin";
        const std::string protocol = "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
        const char* argv[] = {program.c_str(),
                              "-n",
                              "--daemonize=no",
                              "--exit-idle-time=-1",
                              "--use-pid-file=no",
                              "--log-target=stderr",
                              "--log-level=error",
                              "-L",
                              "module-null-sink norewinds=1",
                              "-L",
                              protocol.c_str(),
                              nullptr};
        const char* envp[] = {home.c_str(), runtime.c_str(), config.c_str(), path.c_str(), nullptr};
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            execve(program.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(envp));
            _exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(fs::exists(socket)) << "the server did not start";
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        unsetenv("SDL_AUDIODRIVER");
    }
    void TearDown() override {
        unsetenv("PULSE_SERVER");
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (!dir.empty())
            fs::remove_all(dir);
    }

    pid_t server = -1;
    fs::path dir;
};

struct Counts {
    std::atomic<long> calls{0};
    std::atomic<long> bytes{0};
};

void count(void* user, uint8_t* stream, int bytes) {
    auto* c = static_cast<Counts*>(user);
    std::fill(stream, stream + bytes, uint8_t{0});
    ++c->calls;
    c->bytes += bytes;
}

// The stream keeps 220 ms and is asked for 100 ms at a time: over a second and a half of
// playing, the stream is asked for sound in real time, about ten times a second (SDL's output,
// asked every 20 ms or less, would be 75 times or more), and not at all once stopped.
TEST_F(Pulse, TheServerAsksForAboutATenthOfASecondAtATime) {
    Counts counts;
    std::string error;
    auto stream = engine::PulseAudioStream::open(&count, &counts, 44100, error);
    ASSERT_TRUE(stream) << error;
    std::this_thread::sleep_for(300ms);
    const long calls0 = counts.calls, bytes0 = counts.bytes;
    std::this_thread::sleep_for(1500ms);
    const long calls = counts.calls - calls0, bytes = counts.bytes - bytes0;
    const double seconds = static_cast<double>(bytes) / (44100.0 * 4.0);
    EXPECT_GT(seconds, 1.0) << "the sink plays in real time";
    EXPECT_LT(seconds, 2.0);
    EXPECT_LE(calls, 20) << calls << " requests for " << seconds << " s of sound";
    EXPECT_GE(bytes / std::max(calls, 1L), 4410L * 4 * 3 / 4) << "each request is for most of 100 ms";
    EXPECT_FALSE(stream->failed());

    stream->stop();
    const long stopped = counts.calls;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(counts.calls, stopped) << "nothing is asked for once stopped";
}

TEST_F(Pulse, NoServerIsToldAndNothingIsPlayed) {
    setenv("PULSE_SERVER", ("unix:" + (dir / "none").string()).c_str(), 1);
    Counts counts;
    std::string error;
    EXPECT_FALSE(engine::PulseAudioStream::open(&count, &counts, 44100, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(counts.calls, 0);
}

// The game's output plays on the server when one runs, lets the stream go once silent for a
// second, and connects again for the next sound; without a server it falls back to SDL's device.
TEST_F(Pulse, TheGamesOutputPlaysOnTheServerAndLetsItGoWhenSilent) {
    auto output = engine::SdlAudioOutput::open();
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->onPulseAudio());
    output->play(0, clip("click"), false, 1.f);
    EXPECT_TRUE(output->isPlaying(0));
    auto silentWithin = [&](std::chrono::milliseconds limit) {
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - start < limit;) {
            if (!output->isPlaying(0))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    EXPECT_TRUE(silentWithin(3s)) << "the 50 ms click is played";
    for (int i = 0; i < 300 && output->deviceOpen(); ++i) {
        output->upkeep();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(output->deviceOpen()) << "let go after a second of silence";
    output->play(0, clip("click"), false, 1.f);
    EXPECT_TRUE(output->deviceOpen());
    EXPECT_TRUE(silentWithin(3s)) << "played again on a new stream";
}

TEST_F(Pulse, WithoutAServerTheOutputFallsBackToSdlsDevice) {
    setenv("PULSE_SERVER", ("unix:" + (dir / "none").string()).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio,dummy", 1);
    auto output = engine::SdlAudioOutput::open();
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->onPulseAudio());
    EXPECT_TRUE(output->deviceOpen());
}

} // namespace
