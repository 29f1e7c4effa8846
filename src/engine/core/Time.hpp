// Time: frame time, game time at the start of the frame and the frame count.
#pragma once

namespace engine {

class Time {
public:
    static float deltaTime(); // seconds since the previous frame
    static double time();     // game time in seconds at the start of this frame
    static long frameCount(); // frames started so far
    static double realtime(); // seconds since the engine started, unaffected by stepping
};

} // namespace engine
