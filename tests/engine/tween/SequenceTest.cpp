// Sequences: placing items, walking passes, callbacks at the edges, loops and control.
#include "TweenFixture.hpp"

#include "engine/core/Log.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

// The tests build timelines from moves, intervals and callbacks, advance them with play or frame,
// and check positions, call counts and whether the handle is still active. Most moves are linear,
// so an expected position follows from the elapsed time by simple proportion. Some tests set one
// very long frame, which makes a single update cross several items or whole passes and shows in
// what order they are applied.
class SequenceTest : public TweenFixture {
protected:
    // A linear move of the node's local x, the building block of most timelines here.
    TweenHandle moveX(float to, float seconds, Node* n = nullptr) {
        return Tweens::localMoveX(n ? n : node, to, seconds).setEase(Ease::Linear);
    }
    float x(Node* n = nullptr) const { return (n ? n : node)->localPosition().x; }
};

TEST_F(SequenceTest, JoinStartsWithThePreviouslyAddedItem) {
    Node* other = root->createChild("Other");
    SequenceHandle s = Tweens::sequence()
                           .append(moveX(100.f, 1.f))
                           .append(moveX(50.f, 0.5f))      // 1.0 to 1.5
                           .join(moveX(80.f, 1.f, other)); // with the one before: 1.0 to 2.0
    EXPECT_FLOAT_EQ(s.duration(), 2.f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 100.f);
    EXPECT_FLOAT_EQ(x(other), 0.f);
    play(0.5f);
    EXPECT_FLOAT_EQ(x(), 50.f);
    // At 1.5 s the joined move is half over, giving 40, while the shorter move it started with has
    // already ended.
    EXPECT_FLOAT_EQ(x(other), 40.f);
    play(0.5f);
    EXPECT_FLOAT_EQ(x(other), 80.f);
    EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, LengthIsTheLatestEndOfAllItems) {
    Node* other = root->createChild("Other");
    SequenceHandle s = Tweens::sequence()
                           .insert(0.f, moveX(10.f, 3.f, other))   // 0 to 3
                           .append(moveX(10.f, 1.f))               // appended at the end: 3 to 4
                           .insert(0.5f, moveX(10.f, 0.5f))        // 0.5 to 1
                           .join(Tweens::scale(node, 2.f, 0.25f)); // 0.5 to 0.75
    // The items added last end at 1 and 0.75, so the length has to come from the latest end, not
    // from the last item added.
    EXPECT_FLOAT_EQ(s.duration(), 4.f);
}

TEST_F(SequenceTest, IntervalsAndDelaysShiftItems) {
    SequenceHandle s = Tweens::sequence()
                           .append(moveX(10.f, 1.f))
                           .appendInterval(0.5f)
                           .append(moveX(30.f, 1.f).setDelay(0.25f)) // 1.75 to 2.75
                           .prependInterval(1.f);                    // everything one second later
    // The items take 1 + 0.5 + 0.25 + 1 = 2.75 s, and the prepended second makes 3.75.
    EXPECT_FLOAT_EQ(s.duration(), 3.75f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 0.f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 10.f);
    play(1.f);
    // After the shift the last move runs from 2.75 to 3.75 s, so at 3 s it stands at 10 + 0.25 x
    // 20 = 15.
    EXPECT_FLOAT_EQ(x(), 15.f); // 0.25 s into the 10 to 30 move
}

TEST_F(SequenceTest, ChildReadsItsStartWhenTheTimelineReachesIt) {
    Tweens::sequence().append(moveX(100.f, 1.f)).append(moveX(0.f, 1.f));
    node->setLocalPosition({40, 0, 0}); // before the first update: the first move starts here
    play(0.5f);
    // The move covers 40 to 100, so half a second gives 40 + 30 = 70. A start read when the move
    // was created would give 50.
    EXPECT_FLOAT_EQ(x(), 70.f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 50.f); // the second started from 100, where the first ended
}

TEST_F(SequenceTest, SettingsChangedOnAChildAfterItWasAddedStillPlaceIt) {
    TweenHandle first = moveX(10.f, 1.f);
    SequenceHandle s = Tweens::sequence().append(first).appendCallback([] {});
    // The handle still reaches the child after append, and the length is worked out from its
    // present settings: two loops of 1 s make 2 s.
    first.setLoops(2);
    EXPECT_FLOAT_EQ(s.duration(), 2.f);
}

struct BoundaryCase {
    const char* name;
    bool atStart; // the callback at 0, else at the end
    LoopType type;
    float frameTime; // one long frame over the whole run, or short ones landing on the edges
};

std::ostream& operator<<(std::ostream& os, const BoundaryCase& c) {
    return os << c.name;
}

// SequenceTest already derives from GoogleTest's Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CallbackAtBoundary : public SequenceTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(CallbackAtBoundary, FiresExactlyOncePerPass) {
    const BoundaryCase& c = GetParam();
    int calls = 0;
    SequenceHandle s = Tweens::sequence();
    if (c.atStart)
        s.insertCallback(0.f, [&] { ++calls; }).append(moveX(10.f, 1.f));
    else
        s.append(moveX(10.f, 1.f)).appendCallback([&] { ++calls; });
    s.setLoops(3, c.type);
    driver.setFrameTime(c.frameTime);
    // The slowest case needs 12 frames, 3 s at 0.25 s each. The limit of 40 keeps a sequence that
    // never ends from hanging the test.
    for (int i = 0; i < 40 && s.isActive(); ++i)
        frame();
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(calls, 3);
}

// Frames of 0.25 s land on the pass edges, 0.3 s frames step across them, and a 10 s frame
// swallows all three passes. With Yoyo the end callback sits on the turn between passes one and
// two and counts once for each, then again at the end of pass three, which makes 3.
INSTANTIATE_TEST_SUITE_P(
    Edges, CallbackAtBoundary,
    ::testing::Values(BoundaryCase{"EndRestartShortFrames", false, LoopType::Restart, 0.25f},
                      BoundaryCase{"EndRestartOneLongFrame", false, LoopType::Restart, 10.f},
                      BoundaryCase{"StartRestartShortFrames", true, LoopType::Restart, 0.25f},
                      BoundaryCase{"StartRestartOneLongFrame", true, LoopType::Restart, 10.f},
                      BoundaryCase{"EndYoyoShortFrames", false, LoopType::Yoyo, 0.25f},
                      BoundaryCase{"EndYoyoOneLongFrame", false, LoopType::Yoyo, 10.f},
                      BoundaryCase{"StartYoyoOneLongFrame", true, LoopType::Yoyo, 10.f},
                      BoundaryCase{"EndRestartOddFrames", false, LoopType::Restart, 0.3f}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(SequenceTest, CallbackInTheMiddleFiresOnceWhenAFrameLandsOnIt) {
    std::vector<float> seenAt;
    Tweens::sequence().append(moveX(10.f, 1.f)).insertCallback(0.5f, [&] { seenAt.push_back(x()); });
    play(2.f);
    // A frame ends exactly on 0.5 s and the next one starts there, yet the callback may belong to
    // only one of them.
    ASSERT_EQ(seenAt.size(), 1u);
    EXPECT_FLOAT_EQ(seenAt[0], 5.f); // the move before it in time has been applied
}

TEST_F(SequenceTest, CallbacksOfOneLongStepRunInTimeOrder) {
    std::string order;
    Tweens::sequence()
        .appendCallback([&] { order += 'a'; })
        .append(moveX(10.f, 1.f))
        .appendCallback([&] { order += 'c'; })
        .insertCallback(0.5f, [&] { order += 'b'; });
    // One 5 s frame covers the whole timeline, so the callbacks must be ordered by their times. In
    // the order they were added the result would be "acb".
    driver.setFrameTime(5.f);
    frame();
    EXPECT_EQ(order, "abc");
}

TEST_F(SequenceTest, RestartLoopStartsAgainFromItsFirstPosition) {
    // The guide's hand: over to the board, back a little, and round again from the start.
    SequenceHandle s = Tweens::sequence().append(moveX(100.f, 1.f)).append(moveX(50.f, 1.f)).setLoops(-1);
    play(2.f);
    EXPECT_FLOAT_EQ(x(), 50.f);
    frame();
    // One frame here is 0.125 s, so the move has covered 0.125 x 100 = 12.5.
    EXPECT_FLOAT_EQ(x(), 12.5f); // from 0 again, not from 50, and not the later move's start
    // 2 + 0.125 + 3.875 = 6 s, which is three passes of 2 s, and x rests at the end value 50.
    play(3.875f);                // over the end of the third pass
    EXPECT_FLOAT_EQ(x(), 50.f);
    play(1.25f);
    // 1.25 s into the fourth pass is a quarter of the way through the move from 100 to 50.
    EXPECT_FLOAT_EQ(x(), 100.f - 12.5f);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(SequenceTest, RestartInOneLongStepRewindsBeforeThePassBegins) {
    Tweens::sequence().append(moveX(100.f, 1.f)).append(moveX(50.f, 1.f)).setLoops(-1);
    driver.setFrameTime(2.25f);
    frame();
    // The step spends 2 s on the first pass and 0.25 s on the second. Without the rewind the first
    // move would start from 50 and reach 62.5.
    EXPECT_FLOAT_EQ(x(), 25.f);
}

TEST_F(SequenceTest, YoyoLoopPlaysTheTimelineBackwards) {
    int completes = 0;
    Tweens::sequence()
        .append(moveX(100.f, 1.f))
        .append(moveX(200.f, 1.f))
        .setLoops(2, LoopType::Yoyo)
        .onComplete([&] { ++completes; });
    // The forward pass takes 2 s, so 2.5 s is half a second into the way back: 200 - 50 = 150. At
    // 3.5 s the first move is half undone, at 50.
    play(2.5f);
    EXPECT_FLOAT_EQ(x(), 150.f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 50.f);
    play(1.f);
    EXPECT_FLOAT_EQ(x(), 0.f);
    // Completion is reported once for the whole run, not once for each pass.
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, EndlessYoyoKeepsGoingBackAndForth) {
    Tweens::sequence().append(moveX(100.f, 1.f)).setLoops(-1, LoopType::Yoyo);
    const float expected[] = {50.f, 50.f, 50.f, 50.f, 50.f};
    const float at[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
    float now = 0.f;
    for (int i = 0; i < 5; ++i) {
        // Now already includes the extra quarter second of the round before, so only the
        // difference is played.
        play(at[i] - now);
        now = at[i];
        EXPECT_FLOAT_EQ(x(), expected[i]);
        play(0.25f);
        now += 0.25f;
        // Halfway through a pass x is 50 in both directions. The quarter second after it tells
        // them apart: 75 going out, 25 coming back.
        EXPECT_FLOAT_EQ(x(), i % 2 == 0 ? 75.f : 25.f) << "pass " << i;
    }
}

TEST_F(SequenceTest, KilledFromItsOwnCallbackRunsNothingMore) {
    int later = 0, completes = 0, kills = 0;
    SequenceHandle s = Tweens::sequence();
    s.append(moveX(10.f, 1.f))
        .insertCallback(0.5f, [&] { s.kill(); })
        .insertCallback(0.5f, [&] { ++later; })
        .append(moveX(99.f, 1.f))
        .onComplete([&] { ++completes; })
        .onKill([&] { ++kills; });
    // The whole timeline falls into one step. The first move begins at 0 and is taken to its end
    // before the callback at 0.5 runs, and the second move is never reached.
    driver.setFrameTime(5.f);
    // The second frame makes sure that nothing of the killed sequence runs on a later update.
    frame(2);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FLOAT_EQ(x(), 10.f); // the step stopped at the callback; the first move had already run
    EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, KillWithCompleteRunsToTheEndWithItsCallbacks) {
    int calls = 0, completes = 0;
    SequenceHandle s = Tweens::sequence()
                           .append(moveX(10.f, 1.f))
                           .appendCallback([&] { ++calls; })
                           .append(moveX(30.f, 1.f))
                           .onComplete([&] { ++completes; });
    play(0.25f);
    // At 0.25 s the callback at 1 s and the whole second move still lie ahead, and completing has
    // to run both.
    s.kill(true);
    EXPECT_FLOAT_EQ(x(), 30.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, KillWithCompleteFromItsOwnCallbackStillRunsTheRestOnce) {
    int beside = 0, atEnd = 0, completes = 0, kills = 0;
    SequenceHandle s = Tweens::sequence();
    s.append(moveX(10.f, 1.f))
        .insertCallback(0.5f, [&] { s.kill(true); })
        .insertCallback(0.5f, [&] { ++beside; })
        .append(moveX(30.f, 1.f))
        .appendCallback([&] { ++atEnd; })
        .onComplete([&] { ++completes; })
        .onKill([&] { ++kills; });
    // The kill request comes in the middle of an update. The callback at the same time, the second
    // move, the end callback and the completion must still each run once.
    play(0.5f);
    EXPECT_EQ(beside, 1);
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FLOAT_EQ(x(), 30.f);
    play(3.f);
    // Each counter was 1 above, so the sum stays 4 only if three more seconds repeat nothing.
    EXPECT_EQ(beside + atEnd + completes + kills, 4);
}

TEST_F(SequenceTest, PausedHoldsItsPlaceUntilPlayed) {
    SequenceHandle s = Tweens::sequence().append(moveX(100.f, 1.f)).setId("Walk");
    play(0.25f);
    // Pause and play by id return how many tweens they reached.
    EXPECT_EQ(Tweens::pause("Walk"), 1);
    play(1.f);
    // The paused second does not count, so x stays at a quarter of the way and the later play
    // continues from there.
    EXPECT_FLOAT_EQ(x(), 25.f);
    EXPECT_TRUE(s.isActive());
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(Tweens::play("Walk"), 1);
    play(0.25f);
    EXPECT_FLOAT_EQ(x(), 50.f);
}

TEST_F(SequenceTest, ChildrenAreControlledOnlyThroughTheirSequence) {
    Log::Capture log;
    TweenHandle child = moveX(100.f, 1.f).setId("Child");
    Tweens::sequence().append(child);
    EXPECT_EQ(Tweens::kill("Child"), 0); // not a running top-level tween any more
    // Neither call may stop the child. It is still halfway at 0.5 s, and the log says that it is
    // controlled with its sequence.
    child.kill();
    child.pause();
    play(0.5f);
    EXPECT_FLOAT_EQ(x(), 50.f);
    EXPECT_TRUE(log.contains("with its sequence"));
}

TEST_F(SequenceTest, RefusesTweensThatHaveAlreadyRun) {
    Log::Capture log;
    TweenHandle old = moveX(100.f, 1.f);
    // A single frame is enough for the tween to count as having run.
    frame();
    SequenceHandle s = Tweens::sequence().append(old);
    // A refused item adds no length and the sequence stays empty. The refusal shows only in the
    // log.
    EXPECT_FLOAT_EQ(s.duration(), 0.f);
    EXPECT_TRUE(log.contains("have not run yet"));
    play(0.5f);
    EXPECT_GT(x(), 0.f); // the old tween carries on by itself
}

TEST_F(SequenceTest, RefusesItemsOnceStarted) {
    Log::Capture log;
    SequenceHandle s = Tweens::sequence().append(moveX(100.f, 1.f));
    frame();
    s.append(moveX(-100.f, 1.f)).appendInterval(3.f);
    // Had the two items been accepted, the length would be 1 + 1 + 3 = 5 s.
    EXPECT_FLOAT_EQ(s.duration(), 1.f);
    EXPECT_TRUE(log.contains("has started"));
}

TEST_F(SequenceTest, EndlessChildPlaysOnce) {
    // An endless child would leave the timeline without an end, so it counts as one pass of 1 s,
    // and x stays at 10 instead of swinging back.
    SequenceHandle s = Tweens::sequence().append(moveX(10.f, 1.f).setLoops(-1, LoopType::Yoyo));
    EXPECT_FLOAT_EQ(s.duration(), 1.f);
    play(2.f);
    EXPECT_FLOAT_EQ(x(), 10.f);
    EXPECT_FALSE(s.isActive());
}

TEST_F(SequenceTest, EmptySequenceCompletesOnItsFirstUpdate) {
    int completes = 0;
    // A timeline of no length could loop forever within one update, so it has to complete despite
    // the endless setting, and only once over three frames.
    Tweens::sequence().onComplete([&] { ++completes; }).setLoops(-1);
    frame(3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(SequenceTest, TextFadeStory) {
    // Fade in, then fade out while rising to y 2: the colour and the move run joined.
    float alpha = 0.f;
    // The joined move shares the start of the second fade, at 0.5 s, so y must still be -10 when
    // the first fade ends.
    node->setLocalPosition({0, -10, 0});
    Tweens::sequence()
        .append(Tweens::to([&] { return alpha; }, [&](float a) { alpha = a; }, 1.f, 0.5f))
        .append(Tweens::to([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.5f))
        .join(Tweens::localMoveY(node, 2.f, 0.5f));
    play(0.5f);
    EXPECT_FLOAT_EQ(alpha, 1.f);
    EXPECT_FLOAT_EQ(node->localPosition().y, -10.f);
    play(0.25f);
    // No ease is set on these tweens, so the halfway values are only checked to have left their
    // starting side.
    EXPECT_GT(alpha, 0.f);
    EXPECT_GT(node->localPosition().y, -10.f);
    play(0.25f);
    EXPECT_FLOAT_EQ(alpha, 0.f);
    EXPECT_FLOAT_EQ(node->localPosition().y, 2.f);
}

} // namespace
} // namespace engine::testing
