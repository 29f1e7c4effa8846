// Lifetimes: targets that go away, kills and new tweens from inside callbacks, inert handles,
// and the manager's controls by id, target and all.
#include "TweenFixture.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Image.hpp"

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

using TweenLifetime = TweenFixture;

// A tween whose target is gone is dropped, not killed: neither onComplete nor onKill runs. The
// twenty frames cover 2.5 s, well past the tween's one second, so a late completion would show up.
TEST_F(TweenLifetime, TweenOfADestroyedNodeIsDroppedSilently) {
    int updates = 0, completes = 0, kills = 0;
    TweenHandle h = Tweens::localMoveX(node, 100.f, 1.f)
                        .onUpdate([&] { ++updates; })
                        .onComplete([&] { ++completes; })
                        .onKill([&] { ++kills; });
    frame(2);
    EXPECT_EQ(updates, 2);
    node->destroyNow();
    frame(20);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 0);
    EXPECT_FALSE(h.isActive());
    h.setEase(Ease::Linear).setLoops(3).kill(true); // an inert handle takes anything
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenLifetime, DeferredDestroyDropsTheTweenOnceTheNodeIsGone) {
    TweenHandle h = Tweens::scale(node, 2.f, 1.f);
    frame();
    node->destroy(); // goes at the end of the next update phase
    // Three frames leave room for the deferred destroy to happen and for the tween step after it
    // to notice the missing target.
    frame(3);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// The tween's target is never destroyed directly. It goes with its parent, and the tween has to
// notice that too.
TEST_F(TweenLifetime, TweenOfADestroyedParentsChildIsDropped) {
    Node* child = node->createChild("Child");
    Tweens::localMove(child, {5, 5, 0}, 1.f);
    frame();
    node->destroyNow();
    frame(10);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// The first tween completes on the second frame, before the other tween has had its turn in that
// step. The target must therefore be checked when each tween is reached, not once at the start of
// the step.
TEST_F(TweenLifetime, CallbackThatDestroysTheNodeStopsItsOtherTweens) {
    Node* other = root->createChild("Other");
    Tweens::localMoveX(node, 10.f, 0.25f).onComplete([other] { other->destroyNow(); });
    Tweens::localMoveY(other, 10.f, 1.f); // later in the same step: must not touch the dead node
    play(1.f);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// The destroyed node belongs to the second move, which has not begun at 0.5 s. Losing it still
// drops the whole sequence, including the callback at its end, and as with a single tween onKill
// stays silent.
TEST_F(TweenLifetime, SequenceIsDroppedWhenAChildTargetIsDestroyed) {
    Node* other = root->createChild("Other");
    int calls = 0, kills = 0;
    Tweens::sequence()
        .append(Tweens::localMoveX(node, 10.f, 1.f))
        .append(Tweens::localMoveX(other, 10.f, 1.f))
        .appendCallback([&] { ++calls; })
        .onKill([&] { ++kills; });
    play(0.5f);
    other->destroyNow();
    play(3.f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// onStart runs inside the tween's own update. The target has to be checked again when it returns,
// or the update would go on with a deleted node.
TEST_F(TweenLifetime, OnStartThatDestroysItsOwnTargetDoesNotTouchIt) {
    Tweens::localMoveX(node, 10.f, 1.f).onStart([this] { node->destroyNow(); });
    frame(2);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenLifetime, KillFromItsOwnUpdateStopsIt) {
    int updates = 0, completes = 0, kills = 0;
    TweenHandle h;
    h = Tweens::localMoveX(node, 100.f, 1.f)
            .setEase(Ease::Linear)
            .onUpdate([&] {
                // The second update is at 0.25 s, and its value is applied before the callback
                // runs, so the node stays at 100 * 0.25 = 25. A plain kill reports onKill but not
                // onComplete.
                if (++updates == 2)
                    h.kill();
            })
            .onComplete([&] { ++completes; })
            .onKill([&] { ++kills; });
    play(1.f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FLOAT_EQ(node->localPosition().x, 25.f); // left where it was
}

// After one frame the default curve would have x near 23; the completing kill moves it to 100 and
// reports onComplete and onKill once each, although it is called in the middle of the update.
TEST_F(TweenLifetime, KillWithCompleteFromItsOwnUpdateJumpsToTheEnd) {
    int completes = 0, kills = 0;
    TweenHandle h;
    h = Tweens::localMoveX(node, 100.f, 1.f)
            .onUpdate([&] { h.kill(true); })
            .onComplete([&] { ++completes; })
            .onKill([&] { ++kills; });
    frame();
    EXPECT_FLOAT_EQ(node->localPosition().x, 100.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(h.isActive());
}

// The tween called Second was made later, so the callback kills it before its first turn and its
// node must still be at exactly 0.
TEST_F(TweenLifetime, CallbackKillsATweenLaterInTheSameStep) {
    Node* other = root->createChild("Other");
    Tweens::localMoveX(node, 10.f, 1.f).onUpdate([] { Tweens::kill("Second"); });
    Tweens::localMoveX(other, 10.f, 1.f).setId("Second");
    frame(4);
    EXPECT_EQ(other->localPosition().x, 0.f);
    EXPECT_GT(node->localPosition().x, 0.f);
}

TEST_F(TweenLifetime, CallbackMakesATweenThatStartsWithTheNextFrame) {
    Node* other = root->createChild("Other");
    TweenHandle next;
    Tweens::localMoveX(node, 10.f, 0.25f).onComplete([&] {
        next = Tweens::localMoveX(other, 100.f, 1.f).setEase(Ease::Linear);
    });
    play(0.25f);
    // The new tween is made during the second frame's tween step. It is active at once but must
    // not advance in that same step.
    EXPECT_TRUE(next.isActive());
    EXPECT_EQ(other->localPosition().x, 0.f);
    frame(); // its clock began in the frame it was made, so this frame counts in full
    EXPECT_FLOAT_EQ(other->localPosition().x, 12.5f);
}

// The y tween starts the chain: its update kills everything, and each onKill calls killAll again
// from within that call. This can only end if a tween already being killed is not killed again.
// The y of 10 shows that completing still set the end value.
TEST_F(TweenLifetime, KillAllFromCallbacksIsSafe) {
    for (int i = 0; i < 5; ++i) {
        std::string name = "N";
        name += std::to_string(i);
        Tweens::localMoveX(root->createChild(name), 10.f, 1.f).onKill([] { Tweens::killAll(true); });
    }
    Tweens::localMoveY(node, 10.f, 1.f).onUpdate([] { Tweens::killAll(true); });
    frame(3);
    EXPECT_EQ(Tweens::activeCount(), 0);
    EXPECT_FLOAT_EQ(node->localPosition().y, 10.f);
}

// Assigning a new callback from inside the old one must not free the old function and its captures
// before it returns. The first function sees the loop end at 1 s, the second those at 2 s and 3 s.
TEST_F(TweenLifetime, OnCompleteThatReplacesItselfIsSafe) {
    int first = 0, second = 0;
    TweenHandle h;
    h = Tweens::localMoveX(node, 10.f, 1.f).setLoops(3).onStepComplete([&] {
        ++first;
        h.onStepComplete([&] { ++second; }); // replaces the function that is running
    });
    play(3.f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(TweenLifetime, KillByIdLeavesEveryMatchingObjectWhereItIs) {
    Node* other = root->createChild("Other");
    int completes = 0;
    for (Node* n : {node, other})
        Tweens::scale(n, n->localScale() + Vec3(0.2f), 1.f)
            .setLoops(-1, LoopType::Yoyo)
            .setId("Breath")
            .onComplete([&] { ++completes; });
    Tweens::localMoveX(node, 10.f, 5.f).setId("Walk");
    play(0.5f);
    Vec3 held = node->localScale();
    // The count is the number of tweens killed by this id. Both nodes began at the same scale and
    // ran for the same time, so one held value serves for both.
    EXPECT_EQ(Tweens::kill("Breath"), 2);
    play(1.f);
    EXPECT_EQ(node->localScale(), held);
    EXPECT_EQ(other->localScale(), held);
    EXPECT_EQ(completes, 0);
    // Walk lasts 5 s and only 1.5 s have passed, so it must still run after the kill of the other
    // id.
    EXPECT_TRUE(Tweens::isTweening("Walk"));
    EXPECT_FALSE(Tweens::isTweening("Breath"));
}

TEST_F(TweenLifetime, KillTargetReachesTheNodeAndItsComponents) {
    auto* image = node->addComponent<Image>();
    Node* other = root->createChild("Other");
    Tweens::localMoveX(node, 10.f, 1.f);
    Tweens::fade(image, 0.f, 1.f);
    Tweens::localMoveX(other, 10.f, 1.f);
    EXPECT_TRUE(Tweens::isTweening(node));
    EXPECT_TRUE(Tweens::isTweening(image));
    // The image sits on the node, so its fade is counted along with the move. The reverse does not
    // follow from this test.
    EXPECT_EQ(Tweens::killTarget(node), 2);
    EXPECT_FALSE(Tweens::isTweening(node));
    EXPECT_TRUE(Tweens::isTweening(other));
    EXPECT_EQ(Tweens::activeCount(), 1);
}

TEST_F(TweenLifetime, PauseAllFreezesEverythingAndPlayAllResumes) {
    Tweens::localMoveX(node, 100.f, 1.f).setEase(Ease::Linear);
    Tweens::sequence().append(Tweens::scale(node, 2.f, 1.f).setEase(Ease::Linear));
    play(0.25f);
    // The sequence counts as one tween and its inner scale is not counted separately, so two are
    // paused.
    EXPECT_EQ(Tweens::pauseAll(), 2);
    play(1.f);
    EXPECT_FLOAT_EQ(node->localPosition().x, 25.f);
    EXPECT_FLOAT_EQ(node->localScale().x, 1.25f);
    // Paused tweens remain active. The second played meanwhile would have finished both if their
    // clocks had kept running.
    EXPECT_EQ(Tweens::activeCount(), 2);
    EXPECT_EQ(Tweens::playAll(), 2);
    play(0.25f);
    EXPECT_FLOAT_EQ(node->localPosition().x, 50.f);
}

TEST_F(TweenLifetime, PausedBeforeItsFirstUpdateStartsWhenPlayed) {
    TweenHandle h = Tweens::localMoveX(node, 100.f, 1.f).setEase(Ease::Linear).pause();
    play(2.f);
    node->setLocalPosition({20, 0, 0});
    h.play();
    play(0.5f);
    // The two paused seconds use up none of the tween's time: 20 + (100 - 20) * 0.5 = 60.
    EXPECT_FLOAT_EQ(node->localPosition().x, 60.f); // read 20 when it started, half way
}

TEST_F(TweenLifetime, KillAllWithCompleteFinishesEveryTween) {
    std::vector<std::string> done;
    Tweens::localMoveX(node, 10.f, 1.f).onComplete([&] { done.push_back("move"); });
    Tweens::scale(node, 3.f, 1.f).setLoops(-1).onComplete([&] { done.push_back("endless"); });
    play(0.25f);
    EXPECT_EQ(Tweens::killAll(true), 2);
    // Completion runs in the order the tweens were made. Killing with complete is also what lets
    // an endless tween report onComplete.
    EXPECT_EQ(done, (std::vector<std::string>{"move", "endless"}));
    EXPECT_FLOAT_EQ(node->localPosition().x, 10.f);
    EXPECT_FLOAT_EQ(node->localScale().x, 3.f); // the end of the loop it was in
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenLifetime, NullTargetGivesAnInertHandleAndALogLine) {
    // The capture has to exist before the call, as the line is logged while the tween is being
    // made.
    Log::Capture log;
    TweenHandle h = Tweens::localMove(nullptr, {1, 2, 3}, 1.f).setId("x");
    EXPECT_FALSE(h.isActive());
    EXPECT_TRUE(log.contains("localMove"));
    EXPECT_EQ(Tweens::activeCount(), 0);
}

// This test owns its driver through a pointer instead of using the fixture, because the engine has
// to go while the handle is still in scope.
TEST(TweenHandleLife, GoesInertWhenTheEngineGoes) {
    auto driver = std::make_unique<TestDriver>();
    Node* n = driver->world().createRoot("N");
    TweenHandle h = Tweens::localMoveX(n, 10.f, 1.f);
    driver->step();
    EXPECT_TRUE(h.isActive());
    driver.reset();
    EXPECT_FALSE(h.isActive());
    // Calls on a handle that has outlived its engine must do nothing rather than reach for the
    // deleted manager.
    h.setId("late").kill();
}

} // namespace
} // namespace engine::testing
