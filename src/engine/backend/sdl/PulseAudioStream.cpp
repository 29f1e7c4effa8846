// PulseAudioStream: libpulse's asynchronous API on a main loop of the stream's own, reached
// through dlopen with the few declarations it needs written here (libpulse's C ABI is stable), so
// that building needs no PulseAudio headers.
#include "engine/backend/sdl/PulseAudioStream.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <type_traits>

#if defined(__linux__)
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace engine {

namespace {

// From libpulse's headers: sample.h, def.h, context.h, stream.h, mainloop.h.
struct SampleFormat {
    // The order and types of the fields here and in BufferAttr must match libpulse's structs, as
    // the library reads them through plain pointers.
    int format; // pa_sample_format_t
    uint32_t rate;
    uint8_t channels;
};
struct BufferAttr {
    uint32_t maxlength, tlength, prebuf, minreq, fragsize;
};
// These values repeat libpulse's enumerations; no compiler check ties them to the library.
constexpr int kSampleS16LE = 3;
constexpr int kContextNoAutospawn = 1;
constexpr int kContextReady = 4, kContextFailed = 5, kContextTerminated = 6;
constexpr int kStreamReady = 2, kStreamFailed = 3, kStreamTerminated = 4;
constexpr int kSeekRelative = 0;
// In a BufferAttr field, this leaves the choice to the server.
constexpr uint32_t kDefault = static_cast<uint32_t>(-1);
constexpr int kFrameBytes = 4; // 16-bit stereo

} // namespace

struct PulseAudioStream::Api {
    // libpulse's own types appear as void*, so the compiler cannot tell a context from a stream: a
    // wrong handle or a wrong signature here shows up only at run time.
    void* (*mainloopNew)();
    void* (*mainloopGetApi)(void*);
    int (*mainloopPrepare)(void*, int);
    int (*mainloopPoll)(void*);
    int (*mainloopDispatch)(void*);
    int (*mainloopIterate)(void*, int, int*);
    void (*mainloopWakeup)(void*);
    void (*mainloopFree)(void*);
    void* (*contextNew)(void*, const char*);
    int (*contextConnect)(void*, const char*, int, const void*);
    int (*contextGetState)(void*);
    int (*contextErrno)(void*);
    void (*contextDisconnect)(void*);
    void (*contextUnref)(void*);
    void* (*streamNew)(void*, const char*, const SampleFormat*, const void*);
    void (*streamSetWriteCallback)(void*, void (*)(void*, size_t, void*), void*);
    int (*streamConnectPlayback)(void*, const char*, const BufferAttr*, int, const void*, void*);
    int (*streamGetState)(void*);
    int (*streamWrite)(void*, const void*, size_t, void (*)(void*), int64_t, int);
    int (*streamDisconnect)(void*);
    void (*streamUnref)(void*);
    const char* (*strerror)(int);

    // Loaded once, and kept loaded; null when the library or one of its functions is missing.
    static const Api* get() {
        // A function's static is set up once even when threads race for it. A failed load is
        // remembered too, so it is not tried again.
        static const Api* api = load();
        return api;
    }

private:
    static const Api* load() {
#if defined(__linux__)
        void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static Api a{};
        bool complete = true;
        // Looks a function up and casts it to the type of the field it fills. One missing name
        // makes `complete` false for good, and the whole table is then refused, so callers need
        // not test single entries.
        auto bind = [&](auto& fn, const char* name) {
            void* symbol = dlsym(lib, name);
            complete = complete && symbol;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol);
        };
        bind(a.mainloopNew, "pa_mainloop_new");
        bind(a.mainloopGetApi, "pa_mainloop_get_api");
        bind(a.mainloopPrepare, "pa_mainloop_prepare");
        bind(a.mainloopPoll, "pa_mainloop_poll");
        bind(a.mainloopDispatch, "pa_mainloop_dispatch");
        bind(a.mainloopIterate, "pa_mainloop_iterate");
        bind(a.mainloopWakeup, "pa_mainloop_wakeup");
        bind(a.mainloopFree, "pa_mainloop_free");
        bind(a.contextNew, "pa_context_new");
        bind(a.contextConnect, "pa_context_connect");
        bind(a.contextGetState, "pa_context_get_state");
        bind(a.contextErrno, "pa_context_errno");
        bind(a.contextDisconnect, "pa_context_disconnect");
        bind(a.contextUnref, "pa_context_unref");
        bind(a.streamNew, "pa_stream_new");
        bind(a.streamSetWriteCallback, "pa_stream_set_write_callback");
        bind(a.streamConnectPlayback, "pa_stream_connect_playback");
        bind(a.streamGetState, "pa_stream_get_state");
        bind(a.streamWrite, "pa_stream_write");
        bind(a.streamDisconnect, "pa_stream_disconnect");
        bind(a.streamUnref, "pa_stream_unref");
        bind(a.strerror, "pa_strerror");
        if (!complete) {
            dlclose(lib);
            return nullptr;
        }
        return &a;
#else
        return nullptr;
#endif
    }
};

bool PulseAudioStream::wanted() {
#if defined(__linux__)
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Unset or empty leaves the choice open and counts as yes. Otherwise the name must contain
    // "pulse": "pulseaudio" does, "alsa" does not.
    return !driver || !*driver || std::strstr(driver, "pulse") != nullptr;
#else
    return false;
#endif
}

std::unique_ptr<PulseAudioStream> PulseAudioStream::open(Fill fill, void* user, int rate,
                                                         std::string& error) {
    const Api* api = Api::get();
    if (!api) {
        error = "no libpulse";
        return nullptr;
    }
    std::unique_ptr<PulseAudioStream> s(new PulseAudioStream());
    // All that run() reads must be set before the thread starts below.
    s->api_ = api;
    s->fill_ = fill;
    s->user_ = user;
    s->rate_ = rate;
    s->buffer_.resize(static_cast<size_t>(kBufferFrames) * kFrameBytes);
    std::future<std::string> started = s->started_.get_future();
    s->thread_ = std::thread([raw = s.get()] { raw->run(); });
    // A server that takes longer than this to answer is taken for none.
    if (started.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        error = "the sound server did not answer";
        // Dropping `s` runs stop(), which joins the thread, so this return waits for it to finish.
        return nullptr; // the thread gives up at its next step
    }
    // An empty string means that the stream is ready; anything else is the reason why it is not.
    error = started.get();
    if (!error.empty())
        return nullptr;
    return s;
}

PulseAudioStream::~PulseAudioStream() {
    stop();
}

void PulseAudioStream::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!thread_.joinable())
        return;
    // Set before the wake-up, so that the woken thread sees it and leaves its loop. Without the
    // wake-up it could sleep on until the server's next message.
    stopping_ = true;
    if (void* loop = mainloop_.load())
        api_->mainloopWakeup(loop);
    thread_.join();
}

void PulseAudioStream::run() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "PulseAudio");
#endif
    // libpulse's own main loop is not to be shared between threads: the connection, the stream
    // and every request live on this one.
    const Api& pa = *api_;
    void* loop = pa.mainloopNew();
    void* context = nullptr;
    void* stream = nullptr;
    std::string error;
    // One round of the main loop while connecting. The poll sleeps at most 100,000 microseconds, a
    // tenth of a second, so stopping_ is noticed soon even if the server says nothing.
    auto step = [&] {
        return !stopping_ && pa.mainloopPrepare(loop, 100'000) >= 0 && pa.mainloopPoll(loop) >= 0 &&
               pa.mainloopDispatch(loop) >= 0;
    };
    // Returns an empty string on success. It may stop half way and releases nothing itself: the
    // end of run() frees whatever was made.
    auto connect = [&]() -> std::string {
        if (!loop)
            return "no main loop";
        // From here on stop() can wake the loop.
        mainloop_ = loop;
        context = pa.contextNew(pa.mainloopGetApi(loop), "Tile Puzzle");
        if (!context)
            return "no context";
        if (pa.contextConnect(context, nullptr, kContextNoAutospawn, nullptr) < 0)
            return pa.strerror(pa.contextErrno(context));
        // The state changes only while step() dispatches the server's messages, so it is read
        // again after each round.
        for (int state = pa.contextGetState(context); state != kContextReady;
             state = pa.contextGetState(context)) {
            if (state == kContextFailed || state == kContextTerminated)
                return pa.strerror(pa.contextErrno(context));
            if (!step())
                return "the sound server did not answer";
        }
        const SampleFormat format{kSampleS16LE, static_cast<uint32_t>(rate_), 2};
        stream = pa.streamNew(context, "Game sound", &format, nullptr);
        if (!stream)
            return pa.strerror(pa.contextErrno(context));
        // Set before connecting, so that the server's first request finds it. fill_ can therefore
        // be called before open() has returned.
        pa.streamSetWriteCallback(stream, &PulseAudioStream::onWrite, this);
        // Sizes are in bytes: the server aims to hold kBufferFrames and asks for at least
        // kRequestFrames at a time. A buffer of 1024 frames, for instance, would be 4096 bytes.
        const BufferAttr attr{kDefault, kBufferFrames * kFrameBytes, kDefault, kRequestFrames * kFrameBytes,
                              kDefault};
        if (pa.streamConnectPlayback(stream, nullptr, &attr, 0, nullptr, nullptr) < 0)
            return pa.strerror(pa.contextErrno(context));
        for (int state = pa.streamGetState(stream); state != kStreamReady;
             state = pa.streamGetState(stream)) {
            if (state == kStreamFailed || state == kStreamTerminated)
                return pa.strerror(pa.contextErrno(context));
            if (!step())
                return "the sound server did not open the stream";
        }
        return {};
    };
    error = connect();
    // Lets open() go on, so it has to happen on failure too.
    started_.set_value(error);
    // Sleeps in the poll until the server asks for sound (or stop() wakes it).
    while (error.empty() && !stopping_) {
        // With 1 the call blocks until there is something to do, and onWrite() runs inside it. A
        // lost connection or stream ends the loop.
        if (pa.mainloopIterate(loop, 1, nullptr) < 0 || pa.contextGetState(context) != kContextReady ||
            pa.streamGetState(stream) != kStreamReady) {
            // Marks a loss after a good start; a failure to connect goes to open() as text
            // instead.
            failed_ = true;
            break;
        }
    }
    // Taken down in the reverse order of making: the stream needs its context, and the context its
    // loop.
    if (stream) {
        pa.streamDisconnect(stream);
        pa.streamUnref(stream);
    }
    if (context) {
        pa.contextDisconnect(context);
        pa.contextUnref(context);
    }
    // Cleared before the loop is freed, so that a later stop() does not wake a loop that is gone.
    mainloop_ = nullptr;
    if (loop)
        pa.mainloopFree(loop);
}

void PulseAudioStream::onWrite(void* stream, size_t bytes, void* self) {
    auto* s = static_cast<PulseAudioStream*>(self);
    // Only whole frames are written: a request for 4098 bytes is answered with 4096.
    bytes -= bytes % kFrameBytes;
    if (bytes == 0 || s->stopping_)
        return;
    // The server may ask for more than the buffer was made for; it grows to fit and stays that
    // size.
    if (bytes > s->buffer_.size())
        s->buffer_.resize(bytes);
    // Runs on the stream's thread, so whatever the fill function shares with other threads needs a
    // lock of its own.
    s->fill_(s->user_, s->buffer_.data(), static_cast<int>(bytes));
    // Without a free function libpulse copies the data, so the buffer can be used again for the
    // next request. Offset 0, relative, appends to what was written before.
    s->api_->streamWrite(stream, s->buffer_.data(), bytes, nullptr, 0, kSeekRelative);
}

} // namespace engine
