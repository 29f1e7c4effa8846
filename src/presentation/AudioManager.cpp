// AudioManager: registration, the three players and the sound switch.
#include "presentation/AudioManager.hpp"

#include "engine/core/Node.hpp"
#include "engine/platform/AudioSource.hpp"
#include "progress/GameDataManager.hpp"

namespace {

// Never destroyed: a world torn down after the program's statics (a test or tool that keeps its
// engine in a static) still unregisters here on its way out.
engine::Weak<AudioManager>& registered() {
    static auto* instance = new engine::Weak<AudioManager>();
    return *instance;
}

void playOn(engine::AudioSource* player, const engine::AudioClipPtr& clip, bool loop) {
    if (!player)
        return;
    player->clip = clip;
    player->loop = loop;
    player->play();
}

} // namespace

AudioManager* AudioManager::instance() {
    return registered().get();
}

bool AudioManager::soundOn() {
    return GameDataManager::instance().soundon();
}

void AudioManager::fields(engine::FieldVisitor& v) {
    v.field("bgmClip", bgmClip);
    v.field("btnClip", btnClip);
    v.field("winClip", winClip);
    v.field("putClip", putClip);
    v.runtime(musicPlayer);
    v.runtime(soundPlayer);
    v.runtime(sound2Player);
}

engine::AudioSource* AudioManager::addPlayer() {
    auto* player = node()->addComponent<engine::AudioSource>();
    // Every sound goes through the switch-checking calls below; a player that started by itself
    // when its node came back on would play with the sound switched off.
    player->playOnAwake = false;
    return player;
}

void AudioManager::awake() {
    // The first one alive stays registered; a later one still gets its players, which nothing
    // plays on.
    if (!registered().get())
        registered() = engine::Weak<AudioManager>(this);
    musicPlayer = addPlayer();
    soundPlayer = addPlayer();
    playBGM();
}

void AudioManager::onDestroy() {
    if (registered().get() == this)
        registered() = engine::Weak<AudioManager>();
}

void AudioManager::playBGM() {
    if (!soundOn())
        return;
    if (AudioManager* self = instance())
        playOn(self->musicPlayer, self->bgmClip, true);
}

void AudioManager::audioOpen() {
    playBGM();
}

void AudioManager::audioClose() {
    if (AudioManager* self = instance(); self && self->musicPlayer)
        self->musicPlayer->stop();
}

void AudioManager::playButtonSound() {
    if (!soundOn())
        return;
    if (AudioManager* self = instance())
        playOn(self->soundPlayer, self->btnClip, false);
}

void AudioManager::playPutSound() {
    if (!soundOn())
        return;
    if (AudioManager* self = instance())
        playOn(self->soundPlayer, self->putClip, false);
}

void AudioManager::playWinSound() {
    if (!soundOn())
        return;
    AudioManager* self = instance();
    if (!self)
        return;
    if (!self->sound2Player)
        self->sound2Player = self->addPlayer();
    playOn(self->sound2Player, self->winClip, false);
}
