// Heap: the allocator's settings on glibc; other C libraries keep their own.
#include "engine/core/Heap.hpp"

#include <cstdlib> // defines __GLIBC__ on glibc, which the test below needs

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void setUpHeap() {
#if defined(__GLIBC__)
    // Pictures are rasterised for the size they are drawn at and a level's pictures are read
    // again when the large-picture budget let them go, so buffers of megabytes come and go
    // whenever a view appears, a level starts or the window is resized. By default glibc raises
    // its mapping threshold after the first such buffer is freed and serves the next ones from
    // the heap, whose freed middle it keeps: a still menu held twice what it uses, and an hour
    // of play grew the heap by the holes between pictures. Large blocks stay mapped (and go back
    // to the system when freed), and the loader and worker threads share one arena instead of
    // each keeping its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace engine
