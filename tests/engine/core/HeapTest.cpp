// The heap's deferred release: asked for now, carried out at the end of a later frame, once.
#include "engine/core/Heap.hpp"
#include "engine/backend/headless/TestDriver.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

int gReleases = 0;

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReleases = 0;
        engine::setBeforeDeferredRelease([] { ++gReleases; });
    }
    void TearDown() override { engine::setBeforeDeferredRelease(nullptr); }
    engine::TestDriver driver;
};

struct Asks {
    const char* name;
    std::vector<int> frames; // asked for one after the other in one frame
    int releasedAfter;       // the frame whose end carries it out
};

TEST_F(HeapTest, AReleaseAskedForRunsOnceAtTheEndOfItsFrame) {
    const std::vector<Asks> cases = {
        {"the default two frames", {2}, 2},
        {"one frame", {1}, 1},
        {"none or fewer frames are one", {0}, 1},
        {"a later ask for more frames wins", {1, 3}, 3},
        {"a later ask for fewer frames does not shorten the wait", {3, 1}, 3},
    };
    for (const Asks& c : cases) {
        SCOPED_TRACE(c.name);
        gReleases = 0;
        for (int frames : c.frames)
            engine::releaseFreeMemoryAfterFrames(frames);
        for (int frame = 1; frame <= 5; ++frame) {
            driver.step();
            EXPECT_EQ(gReleases, frame >= c.releasedAfter ? 1 : 0) << "after frame " << frame;
        }
    }
}

} // namespace
