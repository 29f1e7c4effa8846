// The win's fireworks: sparks rest between bursts, and a resting show still wakes for its next one.
#include "board/Fireworks.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FireworksTest, WhileEverySparkRestsTheShowAsksForTheFrameOfItsNextBurst) {
    engine::TestDriver driver;
    engine::Node* show = driver.world().createRoot("Fireworks");
    engine::Node* spark = show->createChild("Spark");
    spark->addComponent<engine::Image>();
    show->addComponent<Fireworks>();
    int resting = 0, bursts = 0;
    float lastScale = 0.f;
    for (int i = 0; i < 600; ++i) {
        driver.sleepUntilDue();
        const float scale = spark->localScale().x;
        // A burst is counted when the spark's scale falls below that of the frame before; a spark
        // resting at one size adds nothing.
        bursts += scale < lastScale ? 1 : 0;
        lastScale = scale;
        resting += driver.engine().idleSeconds() > 0.0 ? 1 : 0;
        // Infinite idle time means that no further frame is asked for, so nothing would wake the
        // show again; a finite rest above zero is what the test wants to see.
        ASSERT_FALSE(std::isinf(driver.engine().idleSeconds())) << "the show stalled after frame " << i;
    }
    EXPECT_GT(resting, 0) << "the spark rested at least once";
    EXPECT_GT(bursts, 3) << "and burst again after resting";
}

} // namespace
