// FrameClock: the end times of the recent frames and the idle rule.
#include "engine/backend/sdl/FrameClock.hpp"

#include <chrono>
#include <limits>

namespace engine {

double FrameClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FrameClock::endFrame() {
    endFrame(now());
}

void FrameClock::endFrame(double seconds) {
    ends_.push_back(seconds);
    while (static_cast<long>(ends_.size()) > idleFrames_ + 1)
        ends_.pop_front();
    ++frame_;
}

bool FrameClock::idle(long used) const {
    return !ends_.empty() && idle(used, ends_.back());
}

bool FrameClock::idle(long used, double seconds) const {
    return seconds > idleFrom(used);
}

double FrameClock::idleFrom(long used) const {
    const long last = frame_ - 1; // the frame ended last
    if (used >= last || ends_.empty())
        return std::numeric_limits<double>::infinity();
    // ends_.back() is the end of `last`, ends_[size - 1 - k] the end of `last - k`.
    const long k = last - used;
    if (k > idleFrames_ || k >= static_cast<long>(ends_.size()))
        return -std::numeric_limits<double>::infinity();
    return ends_[ends_.size() - 1 - static_cast<size_t>(k)] + idleSeconds_;
}

} // namespace engine
