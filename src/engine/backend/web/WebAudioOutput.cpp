// WebAudioOutput: each call goes to canvas.js's audio part, which keeps the decoded clips.
#include "engine/backend/web/WebAudioOutput.hpp"

#include <emscripten.h>

namespace engine {

namespace {
// UTF8ToString copies the path into a JavaScript string during the call, so the caller's `file`
// pointer need not outlive it.
EM_JS(void, web_audio_play, (int channel, const char* file, int loop, float volume, int oneShot),
      { Module.gameAudio.play(channel, UTF8ToString(file), loop != 0, volume, oneShot != 0); });
EM_JS(void, web_audio_stop, (int channel), { Module.gameAudio.stop(channel); });
EM_JS(void, web_audio_volume, (int channel, float volume), { Module.gameAudio.setVolume(channel, volume); });
EM_JS(int, web_audio_playing, (int channel), { return Module.gameAudio.isPlaying(channel) ? 1 : 0; });
} // namespace

void WebAudioOutput::play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
    // A null clip turns the request into a stop of the channel, and returning here keeps
    // `clip->filePath` below from being read through null.
    if (!clip)
        return stop(channel);
    web_audio_play(channel, clip->filePath.c_str(), loop ? 1 : 0, volume, 0);
}

void WebAudioOutput::playOneShot(int channel, const AudioClipPtr& clip, float volume) {
    // Unlike in play(), a null clip sends nothing, so the channel is not stopped.
    if (clip)
        web_audio_play(channel, clip->filePath.c_str(), 0, volume, 1);
}

void WebAudioOutput::stop(int channel) {
    web_audio_stop(channel);
}

void WebAudioOutput::setVolume(int channel, float volume) {
    web_audio_volume(channel, volume);
}

bool WebAudioOutput::isPlaying(int channel) const {
    // Asked of the page at each call, not answered from a flag set by play() or stop().
    return web_audio_playing(channel) != 0;
}

} // namespace engine
