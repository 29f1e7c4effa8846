// A held pointer moved far faster than any display, on a thread of its own as the system's input
// is: motions pushed into SDL's queue on a steady schedule (those it fell behind with sent at
// once) along a row at `y`, until `done`; `sent` counts the motions pushed.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace test {

inline std::thread floodPointer(const std::atomic<bool>& done, std::atomic<long>& sent, int motionsPerSecond,
                                int y) {
    return std::thread([&done, &sent, motionsPerSecond, y] {
        const auto start = std::chrono::steady_clock::now();
        for (long n = 0; !done;) {
            const auto due = static_cast<long>(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
                motionsPerSecond);
            for (; n < due; ++n) {
                SDL_Event motion{};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.state = SDL_BUTTON_LMASK;
                motion.motion.x = 100 + static_cast<int>(n % 100);
                motion.motion.y = y;
                SDL_PushEvent(&motion);
                sent = n + 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
}

} // namespace test
