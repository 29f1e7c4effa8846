// FrameClock: the end times of the recent frames and the idle rule.
#include "engine/backend/sdl/FrameClock.hpp"

#include <chrono>

namespace engine {

void FrameClock::endFrame() {
    endFrame(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void FrameClock::endFrame(double seconds) {
    ends_.push_back(seconds);
    while (static_cast<long>(ends_.size()) > idleFrames_ + 1)
        ends_.pop_front();
    ++frame_;
}

bool FrameClock::idle(long used) const {
    const long last = frame_ - 1; // the frame ended last
    if (used >= last)
        return false;
    if (last - used > idleFrames_)
        return true;
    // ends_.back() is the end of `last`, ends_[size - 1 - k] the end of `last - k`.
    const long k = last - used;
    if (k >= static_cast<long>(ends_.size()))
        return true;
    return ends_.back() - ends_[ends_.size() - 1 - static_cast<size_t>(k)] > idleSeconds_;
}

} // namespace engine
