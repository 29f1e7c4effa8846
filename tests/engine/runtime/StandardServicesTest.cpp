// The process-wide parts handed to an engine: installed at once, let go when the engine ends,
// after its world, in their own order.
#include "engine/runtime/StandardServices.hpp"
#include "engine/backend/headless/HeadlessBackend.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/AudioOutput.hpp"
#include "engine/platform/Host.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/platform/Prefs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace engine;

namespace {

// The tests pass process-wide parts to an engine through installStandardServices and check what is
// left once the engine's scope closes. Watcher and GoingHost add a line here as they go, so the
// order of lines is the order of teardown. The list sits at namespace scope because it has to
// outlive the engine. One test supplies its own host, audio output and store path, and the other
// supplies nothing.
std::vector<std::string> gSeen;

// Notes what is still there when the world ends: the host it reports to and the store.
class Watcher : public ComponentOf<Watcher> {
public:
    static constexpr const char* kClassName = "Watcher";
    Host* host = nullptr;
    void onDestroy() override {
        // Only addresses are compared, so the remembered host pointer is never followed, even if
        // that host has already been destroyed.
        gSeen.push_back(&currentHost() == host ? "world: host still ours" : "world: host gone");
        gSeen.push_back(Prefs::isOpen() ? "world: store open" : "world: store closed");
    }
};

// A host that notes when it goes and whether the store is still open then.
class GoingHost : public RecordingHost {
public:
    ~GoingHost() override { gSeen.push_back(Prefs::isOpen() ? "host: store open" : "host: store closed"); }
};

class StandardServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen.clear();
        // The process id keeps test processes that run side by side from sharing one store.
        folder_ = std::filesystem::temp_directory_path() / ("runtime-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The store is closed before its folder is deleted, since both tests end with it open.
        Prefs::close();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(StandardServicesTest, TheEngineLetsGoOfItsPartsAfterItsWorldHostFirstStoreLast) {
    const std::string prefs = (folder_ / "prefs.db").string();
    {
        // The inner block ends the engine's life before the checks that follow it.
        Engine engine(std::make_unique<HeadlessBackend>());
        ProcessServices parts;
        auto host = std::make_unique<GoingHost>();
        // The raw pointers are taken before the moves, because the unique_ptrs are empty
        // afterwards.
        Host* given = host.get();
        parts.host = std::move(host);
        auto audio = std::make_unique<NullAudioOutput>();
        AudioOutput* givenAudio = audio.get();
        parts.audio = std::move(audio);
        parts.prefsPath = prefs;
        installStandardServices(engine, std::move(parts));

        EXPECT_EQ(&currentHost(), given);
        EXPECT_EQ(&audioOutput(), givenAudio);
        ASSERT_TRUE(Prefs::isOpen());
        EXPECT_EQ(Prefs::instance().path(), prefs);
        Prefs::instance().setInt("kept", 7);

        Node* root = engine.world().createRoot("Root");
        root->addComponent<Watcher>()->host = given;
        engine.step(1.f / 60.f);
    }
    EXPECT_EQ(gSeen,
              (std::vector<std::string>{"world: host still ours", "world: store open", "host: store open"}));
    EXPECT_FALSE(Prefs::isOpen());
    // The type is tested rather than the address, since a new host could be allocated where the
    // old one stood.
    EXPECT_EQ(dynamic_cast<GoingHost*>(&currentHost()), nullptr) << "a fresh recording host is back";
    // The store was closed with the engine, so the 7 has to come back from the file.
    Prefs::open(prefs);
    EXPECT_EQ(Prefs::instance().getInt("kept"), 7) << "every write was durable";
}

TEST_F(StandardServicesTest, PartsLeftEmptyStayAsTheProcessHasThem) {
    const std::string prefs = (folder_ / "own.db").string();
    Prefs::open(prefs);
    auto host = std::make_unique<RecordingHost>();
    Host* own = host.get();
    setCurrentHost(std::move(host));
    {
        Engine engine(std::make_unique<HeadlessBackend>());
        installStandardServices(engine);
        engine.step(1.f / 60.f);
    }
    // The engine was given no host, so its end must leave this one installed and the store open.
    EXPECT_EQ(&currentHost(), own);
    ASSERT_TRUE(Prefs::isOpen());
    EXPECT_EQ(Prefs::instance().path(), prefs);
    setCurrentHost(nullptr);
}

} // namespace
