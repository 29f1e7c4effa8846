// PulseAudioStream: a playback stream straight on the PulseAudio sound server, with a buffer
// large enough that the server asks for sound about ten times a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// SDL's own PulseAudio output leaves the server to pick how often it asks for more, which is at
// least every 20 ms whatever buffer SDL is given: a menu with music would wake the processor
// 90 to 170 times a second. This stream says how much the server should keep (kBufferFrames)
// and ask for at a time (kRequestFrames), and runs its own loop on a thread that sleeps between
// the server's requests, each answered by the fill function.
//
// libpulse is loaded when first needed (dlopen), so a machine without it, or without a running
// server, costs nothing more than the attempt: open() says so and the caller uses another
// device. Linux only; elsewhere open() always declines.
class PulseAudioStream {
public:
    // Writes `bytes` bytes of signed 16-bit stereo frames at `rate` into `stream`.
    using Fill = void (*)(void* user, uint8_t* stream, int bytes);

    // 220 ms kept by the stream, and 100 ms asked for at a time (a server keeps at least twice
    // what it asks for; the 20 ms beyond that are what the server's own output is asked to keep):
    // a new sound is heard within about 140 to 240 ms.
    static constexpr int kBufferFrames = 9702;
    static constexpr int kRequestFrames = 4410;

    // Whether the player's settings leave the choice of sound output to the game: SDL_AUDIODRIVER
    // unset, empty or naming PulseAudio.
    static bool wanted();
    // Connects to the sound server and starts playing what `fill` writes, from a thread of the
    // stream's own; null, with the reason in `error`, when there is no libpulse or no server, or
    // it does not answer within a couple of seconds.
    static std::unique_ptr<PulseAudioStream> open(Fill fill, void* user, int rate, std::string& error);
    // Stops, if stop() was not called; the thread disconnects from the server as it ends.
    ~PulseAudioStream();
    PulseAudioStream(const PulseAudioStream&) = delete;
    PulseAudioStream& operator=(const PulseAudioStream&) = delete;

    // Ends the stream's thread: once it returns, fill is not called again.
    void stop();
    // The server went away or refused the stream: it plays no more.
    bool failed() const { return failed_; }

    struct Api; // libpulse's functions, once loaded

private:
    PulseAudioStream() = default;
    void run();
    static void onWrite(void* stream, size_t bytes, void* self);

    const Api* api_ = nullptr;
    Fill fill_ = nullptr;
    void* user_ = nullptr;
    int rate_ = 0;
    std::vector<uint8_t> buffer_; // what the last request was answered with
    std::thread thread_;
    std::promise<std::string> started_;    // the thread's connecting: empty, or why it failed
    std::atomic<void*> mainloop_{nullptr}; // the thread's, for stop() to wake it
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
};

} // namespace engine
