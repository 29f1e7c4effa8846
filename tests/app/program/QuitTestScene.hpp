// QuitTestScene: the scene "--scene quit" shows: it writes to the preference store and reports an
// analytics event in every frame, and quits in the same frame as its last write, to check that
// what was written just before the program ended is on disk afterwards.
#pragma once

namespace engine {
class World;
} // namespace engine

class QuitTestScene {
public:
    static constexpr const char* kFrameKey = "QuitTestFrame"; // the frame of the last write
    static constexpr const char* kEvent = "quit_test_frame";  // a TJ_Event with that frame
    static constexpr int kLastFrame = 30;
    // With this variable set to an address, an HTTP request to it starts in the first frame and
    // is still waited on when the program quits (a server that never answers).
    static constexpr const char* kStalledUrlVariable = "QUIT_TEST_STALLED_URL";

    static void build(engine::World& world);
};
