// monkey: plays the whole game headless with random input for a given time and prints the
// process's resident memory every few seconds, so a long run shows whether memory stays flat.
//   monkey --seconds 3600 --every 60 --size 1080x1920 --seed 7
#include "Monkey.hpp"

#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Heap.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/HostService.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/ResourceStore.hpp"
#include "engine/resources/SceneManager.hpp"
#include "progress/GameDataManager.hpp"
#include "screens/RegisterScreensComponents.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A host that keeps nothing: every call is answered, a rewarded video is watched to its end.
class MonkeyHost : public engine::Host {
public:
    // The reward arrives as a posted message, not as a direct call back into the game from within
    // this one. Every method is answered with true, whatever its name.
    bool call(const std::string& method, const std::vector<engine::HostArg>&) override {
        if (method == "showRewardedVideoAd")
            engine::HostInbox::post({"Nativebridge", "Callback_RewardAd", {}});
        return true;
    }
};

// The output without a device, keeping the channels' states but not the list of every request
// (which tests read, and which over an hour of play would be megabytes the game never holds).
class QuietAudioOutput : public engine::NullAudioOutput {
public:
    void play(int channel, const engine::AudioClipPtr& clip, bool loop, float volume) override {
        NullAudioOutput::play(channel, clip, loop, volume);
        clear();
    }
    void playOneShot(int channel, const engine::AudioClipPtr& clip, float volume) override {
        NullAudioOutput::playOneShot(channel, clip, volume);
        clear();
    }
    void stop(int channel) override {
        NullAudioOutput::stop(channel);
        clear();
    }
    void setVolume(int channel, float volume) override {
        NullAudioOutput::setVolume(channel, volume);
        clear();
    }
};

long levelsWon() {
    auto& gdm = GameDataManager::instance();
    long won = 0;
    for (const auto& list : {gdm.isEasyWin(), gdm.isHardWin()})
        for (bool w : list)
            won += w ? 1 : 0;
    return won;
}

// The second field of statm is the resident size in pages. With 4096-byte pages, 500 pages give
// 500 * 4 = 2000 kilobytes.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the allocator holds, in kilobytes: the heap's size, the part of it resident, the part in
// use, and the large blocks in mappings of their own. Resident heap above "in use" is memory
// freed but kept.
struct HeapFigures {
    long heap = 0, resident = 0, inUse = 0, mapped = 0;
};

// The resident part of the heap proper (the program break's mapping).
long residentHeapKilobytes() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        if (line.find(" [heap]") != std::string::npos)
            inHeap = true;
        else if (inHeap && line.rfind("Rss:", 0) == 0)
            return std::atol(line.c_str() + 4);
    }
    return 0;
}

HeapFigures heapFigures() {
    HeapFigures f;
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    f.heap = static_cast<long>(m.arena / 1024);
    f.inUse = static_cast<long>((m.uordblks + m.hblkhd) / 1024);
    f.mapped = static_cast<long>(m.hblkhd / 1024);
#endif
    f.resident = residentHeapKilobytes();
    return f;
}

// Returns the exit code 2, so that main can print and leave in one statement.
int usage() {
    std::fprintf(stderr, "usage: monkey [--seconds N] [--every N] [--size WxH] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The player's program sets its heap up so; measured without it, the figures would be those
    // of an allocator no player runs.
    engine::setUpHeap();
    double seconds = 60, every = 10;
    int width = 1080, height = 1920;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (arg == "--seconds")
            seconds = std::atof(value);
        else if (arg == "--every")
            every = std::atof(value);
        else if (arg == "--seed")
            seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (arg == "--size" && std::sscanf(value, "%dx%d", &width, &height) == 2 && width > 0 &&
                 height > 0)
            continue;
        else
            return usage();
    }
    if (seconds <= 0 || every <= 0)
        return usage();

    // The game's progress in a folder of the run's own, away from the player's.
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("monkey-" + std::to_string(::getpid()));
    fs::create_directories(data);
    engine::Prefs::open((data / "prefs.sqlite").string());
    engine::Log::setPrintLevel(engine::LogLevel::Error);
    engine::setCurrentHost(std::make_unique<MonkeyHost>());
    engine::setAudioOutput(std::make_unique<QuietAudioOutput>());

    int status = 0;
    {
        engine::TestDriver driver(width, height);
        driver.engine().service<engine::HostService>();
        registerScreensComponents();
        if (!engine::SceneManager::get().loadScene("LoadingScene")) {
            std::fprintf(stderr, "monkey: the loading scene did not load\n");
            status = 1;
        } else {
            Monkey monkey(driver, seed);
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            double nextReport = 0;
            std::printf("seconds rss_kb frames actions pieces_placed levels_won heap_kb "
                        "heap_rss_kb in_use_kb mapped_kb pictures_kb\n");
            for (;;) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                if (elapsed >= nextReport || elapsed >= seconds) {
                    const MonkeyCounts& c = monkey.counts();
                    const HeapFigures heap = heapFigures();
                    std::printf("%.0f %ld %llu %llu %llu %ld %ld %ld %ld %ld %zu\n", elapsed,
                                residentKilobytes(), static_cast<unsigned long long>(c.frames),
                                static_cast<unsigned long long>(c.actions),
                                static_cast<unsigned long long>(c.piecesPlaced), levelsWon(), heap.heap,
                                heap.resident, heap.inUse, heap.mapped,
                                engine::ResourceStore::instance().largeImageBytes() / 1024);
                    std::fflush(stdout);
                    nextReport += every;
                }
                if (elapsed >= seconds)
                    break;
                monkey.act();
            }
            // A run that never got a piece onto a board did not play the game.
            if (monkey.counts().piecesPlaced == 0 || levelsWon() == 0) {
                std::fprintf(stderr, "monkey: no level was won\n");
                status = 3;
            }
        }
    }
    engine::setCurrentHost(nullptr);
    engine::setAudioOutput(nullptr);
    engine::Prefs::close();
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
