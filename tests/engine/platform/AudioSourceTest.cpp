// Audio sources: each plays on its own channel, restarts on play, follows volume and mute, and
// falls silent when disabled or destroyed.
#include "engine/platform/AudioSource.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/platform/NullAudioOutput.hpp"

#include <gtest/gtest.h>

namespace {

using Kind = engine::NullAudioOutput::Request::Kind;

// Plays sources into an output that makes no sound but records each request and the state of each
// channel, then checks those records. Clips here carry just a path, which is how a request names
// its clip. The fixture installs the output before any source exists and keeps a plain pointer to
// it for reading. Sources are driven by play() and stop(), while changes to volume and mute are
// passed on when a frame is stepped. Destroying a node through destroy() also needs a frame before
// its channel is free.
engine::AudioClipPtr clipNamed(const std::string& path) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->path = path;
    return clip;
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto null = std::make_unique<engine::NullAudioOutput>();
        // Taken before the move, which leaves the local pointer empty. The engine owns the output
        // from then on, so this pointer is valid just until another output is installed.
        out = null.get();
        engine::setAudioOutput(std::move(null));
        object = driver.world().createRoot("AudioManager");
    }
    void TearDown() override {
        // The sources go first, while the output they play on is still installed; only then is it
        // replaced.
        driver.world().clear();
        engine::setAudioOutput(nullptr);
    }

    engine::AudioSource* addSource() {
        auto* s = object->addComponent<engine::AudioSource>();
        // The source has already been enabled by now, but without a clip, so nothing has started.
        // With this off, later sounds come from the test's own play() calls.
        s->playOnAwake = false;
        return s;
    }

    engine::TestDriver driver;
    engine::NullAudioOutput* out = nullptr;
    engine::Node* object = nullptr;
    engine::AudioClipPtr bgm = clipNamed("Sounds/bgm");
    engine::AudioClipPtr click = clipNamed("Sounds/btn");
    engine::AudioClipPtr put = clipNamed("Sounds/put");
};

TEST_F(AudioSourceTest, PlayStartsTheClipOnTheSourcesChannel) {
    auto* music = addSource();
    music->clip = bgm;
    music->loop = true;
    music->volume = 0.5f;
    music->play();

    auto plays = out->requestsOf(Kind::Play);
    // Stops the test before plays[0] is read from an empty list.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, music->channel());
    EXPECT_EQ(plays[0].clip, "Sounds/bgm");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioSourceTest, SourcesHaveChannelsOfTheirOwnAndDoNotCutEachOther) {
    auto* music = addSource();
    auto* effects = addSource();
    auto* jingle = addSource();
    EXPECT_NE(music->channel(), effects->channel());
    EXPECT_NE(effects->channel(), jingle->channel());
    EXPECT_NE(music->channel(), jingle->channel());

    music->clip = bgm;
    music->loop = true;
    music->play();
    effects->clip = put;
    effects->play();
    jingle->clip = clipNamed("Sounds/win");
    jingle->play();

    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(effects->isPlaying());
    EXPECT_TRUE(jingle->isPlaying());
    // Starting one source must not send a stop to another, which a shared channel would need.
    EXPECT_TRUE(out->requestsOf(Kind::Stop).empty());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsTheChannelWithTheCurrentClip) {
    auto* effects = addSource();
    effects->clip = click;
    effects->play();
    effects->clip = put;
    effects->play();

    // Naming a channel leaves out the requests of other sources.
    auto plays = out->requestsOf(Kind::Play, effects->channel());
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "Sounds/put");
    EXPECT_EQ(out->channel(effects->channel()).clip, put);
}

TEST_F(AudioSourceTest, StopSilencesAndAClipEndsUnlessItLoops) {
    auto* music = addSource();
    auto* effects = addSource();
    music->clip = bgm;
    music->loop = true;
    effects->clip = click;
    music->play();
    effects->play();

    // Brings the clip on a channel to its end: the looping one carries on, the other falls silent.
    out->finish(music->channel());
    out->finish(effects->channel());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(effects->isPlaying());

    music->stop();
    EXPECT_FALSE(music->isPlaying());
    effects->play();
    EXPECT_TRUE(effects->isPlaying()); // stopping one source leaves the others alone
}

TEST_F(AudioSourceTest, VolumeAndMuteChangesReachTheOutputOnTheNextFrame) {
    auto* music = addSource();
    music->clip = bgm;
    music->play();
    driver.step();
    // Forgets the requests made by starting the clip, so the later count holds just those sent by
    // the cases.
    out->clear();

    struct Case {
        float volume;
        bool mute;
        float heard;
    };
    // Volumes are held between 0 and 1, so 3 is heard as 1 and -1 as 0. Mute gives 0 whatever the
    // volume is.
    const Case cases[] = {
        {0.25f, false, 0.25f}, {0.25f, true, 0.f}, {1.f, false, 1.f}, {3.f, false, 1.f}, {-1.f, false, 0.f}};
    for (const Case& c : cases) {
        music->volume = c.volume;
        music->mute = c.mute;
        // Volume and mute are plain fields, so a new value reaches the output when the frame runs,
        // not when it is set.
        driver.step();
        EXPECT_FLOAT_EQ(out->channel(music->channel()).volume, c.heard) << c.volume << " " << c.mute;
    }
    size_t sent = out->requestsOf(Kind::Volume).size();
    driver.step(3);
    EXPECT_EQ(out->requestsOf(Kind::Volume).size(), sent); // nothing changed, nothing sent
    EXPECT_TRUE(music->isPlaying());                       // muted or not, it kept playing
}

TEST_F(AudioSourceTest, TheLowestFreeChannelGoesToTheNextSource) {
    auto* a = addSource();
    engine::Node* middle = object->createChild("Middle");
    auto* b = middle->addComponent<engine::AudioSource>();
    auto* c = addSource();
    // Kept in a local because b is gone once its node has been destroyed.
    int freed = b->channel();
    EXPECT_LT(a->channel(), freed);
    EXPECT_LT(freed, c->channel());

    // Deferred, so the channel is given back in the frame that follows.
    middle->destroy();
    driver.step();

    EXPECT_EQ(addSource()->channel(), freed);
    // The gap has just been filled and c still holds its channel, so the next number must lie
    // above c's.
    EXPECT_GT(addSource()->channel(), c->channel());
}

TEST_F(AudioSourceTest, DestroyingTheNodeStopsItsSound) {
    engine::Node* holder = object->createChild("Player");
    auto* source = holder->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = bgm;
    source->loop = true;
    source->play();
    // Read now, as the source cannot be asked once its node is gone.
    int channel = source->channel();
    ASSERT_TRUE(out->isPlaying(channel));

    holder->destroy();
    driver.step();

    EXPECT_FALSE(out->isPlaying(channel));
    // Its channel goes to the next source made.
    auto* next = object->addComponent<engine::AudioSource>();
    EXPECT_EQ(next->channel(), channel);
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsTheSound) {
    engine::Node* holder = object->createChild("Player");
    auto* source = holder->addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = bgm;
    source->loop = true;

    source->play();
    source->setEnabled(false);
    // Disabling silences the source within the call; no frame is needed in between.
    EXPECT_FALSE(source->isPlaying());

    // Enabling does not resume the sound, since playOnAwake is off, so play() is called again
    // before the node is deactivated.
    source->setEnabled(true);
    source->play();
    holder->setActive(false);
    EXPECT_FALSE(source->isPlaying());

    engine::Log::Capture log;
    source->play(); // an inactive source does not play
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.contains("not active"));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysTheClipWhenTheSourceIsEnabled) {
    engine::Node* holder = object->createChild("Ambience");
    // Inactive first, so that the clip can be set before the source is enabled. On an active node
    // it would be enabled inside addComponent(), still without a clip.
    holder->setActive(false);
    auto* source = holder->addComponent<engine::AudioSource>();
    source->clip = bgm;
    EXPECT_FALSE(source->isPlaying());

    holder->setActive(true);
    EXPECT_TRUE(source->isPlaying());

    auto* quiet = object->addComponent<engine::AudioSource>(); // playOnAwake, but no clip
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, OneShotPlaysOverTheClipAndLeavesItAsItWas) {
    auto* music = addSource();
    music->clip = bgm;
    music->loop = true;
    music->volume = 0.5f;
    music->play();

    music->playOneShot(click, 0.5f);

    EXPECT_EQ(music->clip, bgm);
    auto shots = out->requestsOf(Kind::OneShot, music->channel());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "Sounds/btn");
    // The shot's own volume is multiplied by the source's: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(shots[0].volume, 0.25f);
    EXPECT_TRUE(out->requestsOf(Kind::Stop).empty());
    // The single play request is the music's own start: the shot neither stops nor restarts it.
    EXPECT_EQ(out->requestsOf(Kind::Play).size(), 1u);
}

TEST_F(AudioSourceTest, PlayWithoutAClipPlaysNothing) {
    auto* effects = addSource();
    effects->clip = click;
    effects->play();
    effects->clip = nullptr;
    // Without a clip this call ends the click that was playing and sends no new play request.
    effects->play();

    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(out->requestsOf(Kind::Play).size(), 1u);
}

TEST_F(AudioSourceTest, ClonedSourceGetsAChannelOfItsOwn) {
    engine::Node* templ = object->createChild("Template");
    auto* original = templ->addComponent<engine::AudioSource>();
    original->playOnAwake = false;
    original->clip = put;
    original->volume = 0.75f;

    engine::Node* copy = engine::Node::instantiate(*templ, object);
    auto* cloned = copy->getComponent<engine::AudioSource>();
    ASSERT_NE(cloned, nullptr);
    // Clip and volume are copied but the channel is not; sharing one would let the copy cut off
    // the original.
    EXPECT_NE(cloned->channel(), original->channel());
    EXPECT_EQ(cloned->clip, put);
    EXPECT_FLOAT_EQ(cloned->volume, 0.75f);

    original->play();
    cloned->play();
    // Ending the original's clip touches its own channel alone, so the copy plays on.
    out->finish(original->channel());
    EXPECT_FALSE(original->isPlaying());
    EXPECT_TRUE(cloned->isPlaying());
}

TEST_F(AudioSourceTest, InstallingNoOutputPutsASilentOneBack) {
    auto* music = addSource();
    music->clip = bgm;
    engine::setAudioOutput(nullptr);
    // The output it pointed to has been replaced, so it must not be read any more.
    out = nullptr;
    // audioOutput() gives the general interface; the cast shows that a silent output is in place
    // and gives access to its records.
    auto* fresh = dynamic_cast<engine::NullAudioOutput*>(&engine::audioOutput());
    ASSERT_NE(fresh, nullptr);
    music->play();
    // The source was made under the earlier output, yet its request arrives here, so play() uses
    // whichever output is installed at the time.
    EXPECT_EQ(fresh->requestsOf(Kind::Play).size(), 1u);
}

} // namespace
