// FrameClock: drawn frames counted, and when the recent ones were drawn, for the renderer's caches
// to tell what has gone unused for a while.
#pragma once

#include <deque>

namespace engine {

// A still screen draws no frames at all, so counting frames alone would keep what the last
// scene left behind for as long as the next one stands still: something unused in the latest
// frame is idle once either many frames or a few seconds have passed since it was last used.
class FrameClock {
public:
    FrameClock(long idleFrames, double idleSeconds) : idleFrames_(idleFrames), idleSeconds_(idleSeconds) {}

    // The frame being drawn; uses are stamped with it.
    long frame() const { return frame_; }
    // Ends the frame being drawn, now or at `seconds` on a steady clock; the next one begins.
    void endFrame();
    void endFrame(double seconds);
    // Whether something last used in frame `used` is idle, as of the frame ended last, or as of
    // `seconds` on a still screen, where no frame has ended since.
    bool idle(long used) const;
    bool idle(long used, double seconds) const;
    // When something last used in frame `used` turns idle if no frame is drawn before: infinity
    // for what the latest frame used, the end of that frame for what is idle already.
    double idleFrom(long used) const;
    // The steady clock endFrame() reads.
    static double now();

private:
    long idleFrames_;
    double idleSeconds_;
    long frame_ = 1;
    std::deque<double> ends_; // when the frames before frame_ ended, the latest last
};

} // namespace engine
