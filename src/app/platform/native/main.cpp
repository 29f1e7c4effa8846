// The desktop program: everything it does is the shell's (app/Shell.hpp).
#include "app/Shell.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures are rasterised for the size they are drawn at, so buffers of megabytes come and go
    // whenever a view appears or the window is resized. By default glibc raises its mapping
    // threshold after the first such buffer is freed and serves the next ones from the heap,
    // whose freed middle it keeps: a still menu held twice what it uses. Large blocks stay
    // mapped (and go back to the system when freed), and the loader and worker threads share
    // one arena instead of each keeping its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
    return Shell::run(argc, argv);
}
