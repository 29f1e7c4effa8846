// DeferredAudioOutput: the worker, the remembered requests, and the hand-over.
#include "engine/backend/sdl/DeferredAudioOutput.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

// Opens the real output on a worker thread and stands in for it until then. The worker leaves its
// result under the mutex and wakes the engine; update() or wait() then calls adopt(), which takes
// the device and replays the remembered loops. After that, calls are forwarded, or dropped if
// there is no device. Only the result and its flag are shared between the threads, so the rest
// needs no lock.
DeferredAudioOutput::DeferredAudioOutput(Opener open) {
    worker_ = std::thread([this, open = std::move(open)] {
        std::unique_ptr<AudioOutput> out = open ? open() : nullptr;
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(out);
            opened_ = true;
        }
        Engine::wake(); // the music starts in the next frame, also on a still screen
    });
}

DeferredAudioOutput::~DeferredAudioOutput() {
    // The worker writes to this object's members, so it must have ended before they go.
    if (worker_.joinable())
        worker_.join();
}

void DeferredAudioOutput::adopt() {
    // Returns almost at once when update() calls, as the result is already in; from wait() this is
    // where the blocking happens.
    if (worker_.joinable())
        worker_.join();
    {
        std::lock_guard lock(mutex_);
        device_ = std::move(result_);
    }
    // Set without a device as well, so that requests stop piling up in wanted_.
    settled_ = true;
    if (device_)
        for (const auto& [channel, w] : wanted_)
            if (w.playing && w.loop)
                device_->play(channel, w.clip, true, w.volume);
    wanted_.clear();
}

bool DeferredAudioOutput::update() {
    if (settled_)
        return true;
    {
        std::lock_guard lock(mutex_);
        if (!opened_)
            return false;
    }
    adopt();
    return true;
}

void DeferredAudioOutput::wait() {
    if (!settled_)
        adopt();
}

void DeferredAudioOutput::play(int channel, const AudioClipPtr& clip, bool loop, float volume) {
    if (settled_) {
        if (device_)
            device_->play(channel, clip, loop, volume);
        return;
    }
    wanted_[channel] = {clip, loop, volume, clip != nullptr};
}

void DeferredAudioOutput::playOneShot(int channel, const AudioClipPtr& clip, float volume) {
    if (settled_ && device_)
        device_->playOneShot(channel, clip, volume);
}

void DeferredAudioOutput::stop(int channel) {
    if (settled_) {
        if (device_)
            device_->stop(channel);
        return;
    }
    // Keeps the entry, and makes one for a channel not seen yet; adopt() skips both.
    wanted_[channel].playing = false;
}

void DeferredAudioOutput::setVolume(int channel, float volume) {
    if (settled_) {
        if (device_)
            device_->setVolume(channel, volume);
        return;
    }
    // Reaches the device only through a loop replayed by adopt(); a later play() overwrites it
    // with its own volume.
    wanted_[channel].volume = volume;
}

bool DeferredAudioOutput::isPlaying(int channel) const {
    if (settled_)
        return device_ && device_->isPlaying(channel);
    auto it = wanted_.find(channel);
    return it != wanted_.end() && it->second.playing;
}

void DeferredAudioOutput::upkeep() {
    if (settled_ && device_)
        device_->upkeep();
}

} // namespace engine
