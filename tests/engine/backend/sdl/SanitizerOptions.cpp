// SanitizerOptions: what the sanitizers of this test program are told before main().
//
// SDL2_image keeps 16 bytes of a damaged SVG's parse for good (IMG_LoadSizedSVG_RW), which the
// damaged-image test provokes on purpose. Full stack unwinding lets the suppression name that
// one function, since SDL2_image is built without frame pointers.

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:IMG_LoadSizedSVG_RW\n";
}
