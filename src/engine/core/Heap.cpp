// Heap: the allocator's settings on glibc; other C libraries keep their own.
#include "engine/core/Heap.hpp"

#include <atomic>
#include <cstdlib> // defines __GLIBC__ on glibc, which the test below needs

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void setUpHeap() {
#if defined(__GLIBC__)
    // Buffers of megabytes come and go every frame (SDL's software renderer takes one the size of
    // the screen for a turned picture): they come from the heap, which keeps them for the next
    // frame, instead of each being a fresh mapping faulted in page by page. What they leave free
    // goes back to the system when the screen goes still (SdlBackend trims the heap). The loader
    // and worker threads share one arena instead of each keeping its own.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {
// Frames left before an asked-for release; 0 when none is asked for.
std::atomic<int> gFramesToRelease{0};
std::atomic<void (*)()> gBeforeRelease{nullptr};
} // namespace

void setBeforeDeferredRelease(void (*before)()) {
    gBeforeRelease.store(before);
}

void releaseFreeMemoryAfterFrames(int frames) {
    frames = frames < 1 ? 1 : frames;
    int left = gFramesToRelease.load();
    // The later of two asks wins, so that what the second let go is still drawn no longer.
    while ((left == 0 || left < frames) && !gFramesToRelease.compare_exchange_weak(left, frames)) {
    }
}

void heapFrameEnded() {
    int left = gFramesToRelease.load();
    while (left > 0 && !gFramesToRelease.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1)
        return;
    if (void (*before)() = gBeforeRelease.load())
        before();
    releaseFreeMemory();
}

} // namespace engine
