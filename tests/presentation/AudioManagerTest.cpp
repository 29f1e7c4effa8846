// AudioManager: the three players, the sound switch read on every call, and registration.
#include "presentation/AudioManager.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/AudioSource.hpp"
#include "engine/platform/NullAudioOutput.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/resources/ComponentRegistry.hpp"
#include "engine/resources/SceneLoader.hpp"
#include "progress/GameDataManager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Kind = engine::NullAudioOutput::Request::Kind;
namespace fs = std::filesystem;

// Runs AudioManager against an output that records requests, so the tests can ask which clip was
// started on which channel. SetUp opens a preferences file of its own, installs the output and
// registers the component, all before create() builds the manager from scene text. The tests then
// call the static functions, which act on the registered instance, and read the result through
// plays() and the output. The installed output belongs to the engine; the fixture keeps only a
// plain pointer to it.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's preferences.
        folder_ = fs::temp_directory_path() / ("audio-manager-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        engine::Prefs::open((folder_ / "prefs.db").string());
        auto null = std::make_unique<engine::NullAudioOutput>();
        // The pointer has to be taken before the move, which leaves the unique_ptr empty. It is
        // good only while this output stays installed.
        out = null.get();
        engine::setAudioOutput(std::move(null));
        engine::ComponentRegistry::add<AudioManager>();
    }
    void TearDown() override {
        // The world goes first, while the output and the preferences its components may use still
        // exist. Left to the driver's destructor, this would happen after both were gone.
        driver.world().clear();
        engine::setAudioOutput(nullptr);
        engine::Prefs::close();
        fs::remove_all(folder_);
    }

    // An AudioManager object as the scene makes it, with its four clips.
    AudioManager* create(const std::string& name = "AudioManager") {
        // The name is pasted into the JSON as it stands, so it must not contain quotes or
        // backslashes.
        auto built =
            engine::SceneLoader::parse(R"({"name": ")" + name + R"(", "components": [{"type": "AudioManager",
            "bgmClip": "sounds/music", "btnClip": "sounds/click", "winClip": "sounds/win", "putClip": "sounds/put"}]})",
                                       "test.json", engine::SceneLoader::FileKind::Scene);
        EXPECT_TRUE(built.ok()) << built.error;
        // The world takes over the node, so the pointer returned lasts only as long as that node.
        engine::Node* root = driver.world().addRoot(std::move(built.roots.front()));
        return root->getComponent<AudioManager>();
    }
    // With the default of -1, plays on whichever channel are returned; a channel number narrows
    // them to one player.
    std::vector<engine::NullAudioOutput::Request> plays(int channel = -1) const {
        return out->requestsOf(Kind::Play, channel);
    }
    void soundOn(bool on) { GameDataManager::instance().setSoundon(on); }

    engine::TestDriver driver;
    engine::NullAudioOutput* out = nullptr;

private:
    fs::path folder_;
};

TEST_F(AudioManagerTest, CreationStartsTheLoopingMusicWhenSoundIsOn) {
    AudioManager* am = create();
    EXPECT_EQ(AudioManager::instance(), am);
    auto p = plays();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].clip, "sounds/music");
    EXPECT_TRUE(p[0].loop);
    EXPECT_EQ(p[0].channel, am->musicPlayerSource()->channel());
    // The second effects player is absent until a win sound is really played.
    EXPECT_EQ(am->sound2PlayerSource(), nullptr);
}

TEST_F(AudioManagerTest, WithSoundOffNothingPlaysUntilItIsSwitchedOnAgain) {
    soundOn(false);
    AudioManager* am = create();
    AudioManager::playButtonSound();
    AudioManager::playPutSound();
    AudioManager::playWinSound();
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(am->sound2PlayerSource(), nullptr);
    soundOn(true);
    AudioManager::audioOpen();
    // Exactly one request shows that the three sounds asked for while the switch was off were
    // dropped, not saved up.
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].clip, "sounds/music");
}

TEST_F(AudioManagerTest, ClickAndPieceShareOneChannelAndRestartIt) {
    AudioManager* am = create();
    // Forgets the music started by create(), so that the three requests counted below are the
    // effects alone.
    out->clear();
    AudioManager::playButtonSound();
    AudioManager::playButtonSound();
    AudioManager::playPutSound();
    int effects = am->soundPlayerSource()->channel();
    auto p = plays();
    ASSERT_EQ(p.size(), 3u);
    for (auto& r : p)
        EXPECT_EQ(r.channel, effects);
    EXPECT_EQ(p[2].clip, "sounds/put");
    // The channel holds the clip asked for last, so the piece sound has replaced the click.
    EXPECT_EQ(out->channel(effects).clip->path, "sounds/put");
    EXPECT_TRUE(out->isPlaying(am->musicPlayerSource()->channel()));
}

TEST_F(AudioManagerTest, WinJingleHasItsOwnPlayerBesideThePieceSound) {
    AudioManager* am = create();
    AudioManager::playPutSound();
    AudioManager::playWinSound();
    ASSERT_NE(am->sound2PlayerSource(), nullptr);
    int put = am->soundPlayerSource()->channel(), win = am->sound2PlayerSource()->channel();
    EXPECT_NE(put, win);
    EXPECT_TRUE(out->isPlaying(put));
    EXPECT_TRUE(out->isPlaying(win));
    EXPECT_TRUE(out->isPlaying(am->musicPlayerSource()->channel()));
}

TEST_F(AudioManagerTest, AudioCloseStopsOnlyTheMusic) {
    AudioManager* am = create();
    AudioManager::audioClose();
    EXPECT_FALSE(out->isPlaying(am->musicPlayerSource()->channel()));
    AudioManager::playButtonSound();
    EXPECT_TRUE(out->isPlaying(am->soundPlayerSource()->channel()));
    // Closing with sound off still stops the music.
    AudioManager::audioOpen();
    // The switch goes off only after the music has been started again; otherwise the last check
    // would pass on music that was already silent.
    soundOn(false);
    AudioManager::audioClose();
    EXPECT_FALSE(out->isPlaying(am->musicPlayerSource()->channel()));
}

TEST_F(AudioManagerTest, SecondManagerLeavesTheFirstRegisteredAndRestartsItsMusic) {
    AudioManager* first = create("First");
    out->clear();
    AudioManager* second = create("Second");
    EXPECT_EQ(AudioManager::instance(), first);
    ASSERT_NE(second->musicPlayerSource(), nullptr);
    ASSERT_NE(second->soundPlayerSource(), nullptr);
    auto p = plays();
    ASSERT_EQ(p.size(), 1u);
    // Creating the second manager sends its one play request to the first one's music channel,
    // because the first is still the registered instance.
    EXPECT_EQ(p[0].channel, first->musicPlayerSource()->channel());
    AudioManager::playButtonSound();
    EXPECT_TRUE(plays(second->soundPlayerSource()->channel()).empty());
}

TEST_F(AudioManagerTest, ManagerGoneWithItsSceneLetsTheNextOneRegister) {
    AudioManager* first = create("First");
    // Destruction takes effect within the call, so the instance must already be null on the next
    // line, with no frame stepped.
    first->node()->destroyNow();
    EXPECT_EQ(AudioManager::instance(), nullptr);
    AudioManager::playButtonSound(); // nothing there to play on, nothing breaks
    AudioManager* next = create("Next");
    EXPECT_EQ(AudioManager::instance(), next);
}

} // namespace
