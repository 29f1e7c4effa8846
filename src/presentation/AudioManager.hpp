// AudioManager: the game's four sounds (music loop, button click, piece placed, win jingle) on
// three players of its own object, all behind the player's sound switch.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class AudioSource;
}

class AudioManager : public engine::ComponentOf<AudioManager> {
public:
    static constexpr const char* kClassName = "AudioManager";

    // The registered instance, or null when none is alive.
    static AudioManager* instance();

    // Each plays on the registered instance, and only while the sound switch is on (read afresh
    // on every call); audioClose stops the music whatever the switch says.
    static void playBGM();
    static void audioOpen();
    static void audioClose();
    static void playButtonSound();
    static void playPutSound();
    static void playWinSound();

    engine::AudioSource* musicPlayerSource() const { return musicPlayer; }
    engine::AudioSource* soundPlayerSource() const { return soundPlayer; }
    engine::AudioSource* sound2PlayerSource() const { return sound2Player; }

    void fields(engine::FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;

private:
    static bool soundOn();
    engine::AudioSource* addPlayer();

    engine::AudioClipPtr bgmClip;
    engine::AudioClipPtr btnClip;
    engine::AudioClipPtr winClip;
    engine::AudioClipPtr putClip;
    engine::AudioSource* musicPlayer = nullptr;
    engine::AudioSource* soundPlayer = nullptr;
    engine::AudioSource* sound2Player = nullptr; // made for the first win jingle
};
