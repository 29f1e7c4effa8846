// SceneManager: switching scenes at a frame's start, objects that survive the switch, loading in
// the background with activation held back, and buttons bound by name in a loaded scene.
#include "engine/resources/SceneManager.hpp"
#include "TempAssets.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/ui/Image.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace engine;
using restest::Probe;
using restest::TempAssets;

namespace {

// Drives SceneManager through a headless engine one frame at a time and checks when a requested
// scene replaces the current one. A load only files a request; the switch happens inside a later
// d.step(), so the tests look at the world both before and after that step. Background loads add
// an operation handle whose progress stops at 0.9 until activation is allowed, and these tests
// poll with a time limit because a worker thread is involved. Weak node handles show which objects
// a switch destroyed without keeping them alive.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Probe::awakes = 0; }

    // The background work runs on its own thread: frames are stepped (as a loading screen would)
    // until it is done, with a generous wall-clock bound so a hang fails instead of blocking.
    bool stepUntilLoaded(const SceneLoadOperation& op) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A loaded scene waiting for activation stays at exactly 0.9, which ends the loop; isDone
        // covers a load that has already finished. True therefore means only that waiting is over:
        // a failed load returns true as well, and callers must check failed() themselves.
        while (op.progress() < 0.9f && !op.isDone()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            d.step();
            // Gives the worker time to run; otherwise the loop would race through frames while it
            // waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TestDriver d;
    TempAssets assets;
};

TEST_F(SceneManagerTest, LoadSceneSwitchesAtTheStartOfTheNextFrame) {
    EXPECT_EQ(SceneManager::get().activeScene(), "");
    ASSERT_TRUE(SceneManager::get().loadScene("Main"));
    EXPECT_FALSE(d.world().findRoot("Canvas")) << "not in the middle of the caller's frame";
    // No probe may wake before its scene is in the world, even though the load call has already
    // returned true.
    EXPECT_EQ(Probe::awakes, 0);
    d.step();
    ASSERT_TRUE(d.world().findRoot("Canvas"));
    EXPECT_TRUE(d.find("Canvas/Board/Tile3/Label"));
    EXPECT_TRUE(d.world().findRoot("Manager"));
    EXPECT_EQ(SceneManager::get().activeScene(), "Main");
    EXPECT_EQ(Probe::awakes, 4) << "GameView, Manager and the two tiles woke once they were in the world";
}

TEST_F(SceneManagerTest, SwitchDestroysTheOldSceneButNotPersistentObjects) {
    Node* bridge = d.world().createRoot("BridgeManager");
    d.world().dontDestroyOnLoad(bridge);
    Node* stray = d.world().createRoot("Stray");
    // Weak handles turn false once their node is destroyed, so they can still be asked after the
    // switch, when a raw pointer would dangle.
    Weak<Node> bridgeAlive(bridge), strayAlive(stray);

    ASSERT_TRUE(SceneManager::get().loadScene("Main"));
    d.step();
    EXPECT_TRUE(bridgeAlive);
    // Stray came from no scene file and is destroyed all the same: a switch removes every root
    // that was not marked with dontDestroyOnLoad.
    EXPECT_FALSE(strayAlive);
    Weak<Node> canvas(d.world().findRoot("Canvas"));
    ASSERT_TRUE(canvas);

    ASSERT_TRUE(SceneManager::get().loadScene("Other"));
    d.step();
    EXPECT_FALSE(canvas);
    EXPECT_FALSE(d.world().findRoot("Manager"));
    EXPECT_TRUE(d.world().findRoot("OtherCanvas"));
    ASSERT_TRUE(bridgeAlive);
    EXPECT_EQ(d.world().roots().front().get(), bridge) << "persistent objects stay underneath the scene";
    EXPECT_EQ(SceneManager::get().activeScene(), "Other");
}

TEST_F(SceneManagerTest, LaterLoadInTheSameFrameWins) {
    ASSERT_TRUE(SceneManager::get().loadScene("Main"));
    ASSERT_TRUE(SceneManager::get().loadScene("Other"));
    d.step();
    EXPECT_FALSE(d.world().findRoot("Canvas"));
    EXPECT_TRUE(d.world().findRoot("OtherCanvas"));
    // Main wakes four probes and Other one, so a total of 1 shows that Main was dropped; running
    // both would have given 5.
    EXPECT_EQ(Probe::awakes, 1) << "the replaced scene never entered the world";
}

TEST_F(SceneManagerTest, MissingSceneIsRefusedWithOneLine) {
    Log::Capture log;
    EXPECT_FALSE(SceneManager::get().loadScene("Nowhere"));
    // This path would lead back to a scene that exists, yet it is turned down because of its form,
    // with a line of its own containing "refused".
    EXPECT_FALSE(SceneManager::get().loadScene("../scenes/Main"));
    EXPECT_EQ(log.count("Nowhere"), 1u);
    EXPECT_EQ(log.count("refused"), 1u);
    // A refused load must leave nothing queued, which only another frame can show.
    d.step();
    EXPECT_TRUE(d.world().roots().empty());
}

TEST_F(SceneManagerTest, AsyncLoadIsHeldAtNinetyPercentUntilActivationIsAllowed) {
    Node* loading = d.world().createRoot("LoadingCanvas");
    Weak<Node> loadingAlive(loading);
    auto op = SceneManager::get().loadSceneAsync("Main");
    // Set before the first step. Activation takes place in a frame, so the scene cannot slip in
    // before the flag is cleared.
    op->setAllowSceneActivation(false);
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(stepUntilLoaded(*op));
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);

    // Many frames pass to show that the hold has no time limit.
    d.step(60);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(d.world().findRoot("Canvas"));
    EXPECT_TRUE(loadingAlive) << "the loading screen stays while the scene is held back";
    EXPECT_EQ(Probe::awakes, 0);

    op->setAllowSceneActivation(true);
    // Allowing activation changes nothing by itself; the scene still waits for the start of the
    // next frame.
    EXPECT_FALSE(d.world().findRoot("Canvas"));
    d.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(d.world().findRoot("Canvas"));
    EXPECT_FALSE(loadingAlive);
    EXPECT_EQ(SceneManager::get().activeScene(), "Main");
}

TEST_F(SceneManagerTest, AsyncLoadPreloadsWhatTheSceneNamesInTheBackground) {
    auto op = SceneManager::get().loadSceneAsync("Main");
    op->setAllowSceneActivation(false);
    // Wait without stepping frames: nothing on the main thread has looked at the scene yet.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Progress has to reach 0.9 with no frame stepped, which proves that the worker does the
    // loading by itself.
    while (op->progress() < 0.9f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FLOAT_EQ(op->progress(), 0.9f);
    // With the files gone, the build on the main thread can only succeed from the caches.
    std::filesystem::remove(assets.root() / "sprites/cell.svg");
    // The template goes as well as the sprite, so the instance and the picture inside it must both
    // come from what the worker cached.
    std::filesystem::remove(assets.root() / "prefabs/TileItem.json");
    op->setAllowSceneActivation(true);
    d.step();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    Node* icon = d.find("Canvas/Board/TileItem/Icon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->getComponent<Image>()->sprite());
    // The texture is a vector one, as expected from the .svg file that has just been deleted.
    EXPECT_TRUE(icon->getComponent<Image>()->sprite()->texture->isVector());
}

TEST_F(SceneManagerTest, AsyncLoadOfABrokenSceneFailsWithOneLine) {
    // 1.5 is valid JSON but not an integer, so the text parses and the failure comes from the
    // field.
    assets.write("scenes/Broken.json",
                 R"({"roots": [{"name": "Canvas", "components": [{"type": "Text", "fontSize": 1.5}]}]})");
    Log::Capture log;
    auto op = SceneManager::get().loadSceneAsync("Broken");
    ASSERT_TRUE(stepUntilLoaded(*op));
    // Waiting can end while the operation is still unfinished; one more frame lets the main thread
    // complete it and report the error.
    d.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find("field 'fontSize'"), std::string::npos) << op->error();
    EXPECT_EQ(log.count("scenes/Broken.json"), 1u);
    EXPECT_FALSE(d.world().findRoot("Canvas"));
}

TEST_F(SceneManagerTest, AsyncLoadOfAMissingSceneFails) {
    Log::Capture log;
    // Unlike loadScene, which returns false at once, the asynchronous call still hands back a
    // usable operation and reports the missing scene through failed().
    auto op = SceneManager::get().loadSceneAsync("Nowhere");
    ASSERT_TRUE(stepUntilLoaded(*op));
    d.step();
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(log.count("Nowhere"), 1u);
}

TEST_F(SceneManagerTest, DroppedHandleStillLoads) {
    // The returned shared pointer is a temporary that dies at the end of this statement, so the
    // operation survives only if the manager holds its own reference.
    std::weak_ptr<SceneLoadOperation> watch = SceneManager::get().loadSceneAsync("Main");
    EXPECT_FALSE(watch.expired()) << "the scene manager keeps the load going";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SceneManager::get().activeScene() != "Main" && std::chrono::steady_clock::now() < deadline) {
        d.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(SceneManager::get().activeScene(), "Main");
    EXPECT_TRUE(d.world().findRoot("Canvas"));
    EXPECT_TRUE(watch.expired()) << "a finished load is let go";
}

size_t nodesUnder(const Node& n) {
    size_t count = 1;
    for (size_t i = 0; i < n.childCount(); ++i)
        count += nodesUnder(*n.child(i));
    return count;
}

// In frames (a page's way), with no time to spare in any frame: each frame does one piece of the
// load, the loading screen stays in the world throughout, the tree is built from what the preload
// put in the caches, and the scene is let in only once activation is allowed.
TEST_F(SceneManagerTest, InFramesALoadComesAPieceAFrameAndWaitsForItsActivation) {
    SceneManager::get().loadInFrames(true, 0.0);
    Weak<Node> loadingAlive(d.world().createRoot("LoadingCanvas"));
    auto op = SceneManager::get().loadSceneAsync("Main");
    op->setAllowSceneActivation(false);
    EXPECT_TRUE(SceneManager::get().wantsFrame());

    // The file, the template and each name the scene mentions: a frame each.
    int preloadFrames = 0;
    float last = 0.f;
    while (op->progress() < 0.9f && !op->isDone() && preloadFrames < 1000) {
        d.step();
        ++preloadFrames;
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        EXPECT_TRUE(loadingAlive);
    }
    ASSERT_FLOAT_EQ(op->progress(), 0.9f) << op->error();
    EXPECT_GT(preloadFrames, 10);
    // With the files gone, the tree can only be built from the caches.
    std::filesystem::remove(assets.root() / "sprites/cell.svg");
    std::filesystem::remove(assets.root() / "prefabs/TileItem.json");

    // A node a frame (an instance whole), then a component's references a frame.
    int buildFrames = 0;
    while (SceneManager::get().wantsFrame() && buildFrames < 1000) {
        d.step();
        ++buildFrames;
    }
    EXPECT_FALSE(op->isDone()) << op->error();
    EXPECT_FALSE(d.world().findRoot("Canvas"));
    EXPECT_TRUE(loadingAlive);
    EXPECT_EQ(Probe::awakes, 0);

    op->setAllowSceneActivation(true);
    d.step();
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_FALSE(loadingAlive);
    Node* canvas = d.world().findRoot("Canvas");
    ASSERT_TRUE(canvas);
    // Canvas, GameView, Board, its two instances, HintButton and Manager, then the references.
    EXPECT_GE(buildFrames, 7 + 4);
    EXPECT_GT(nodesUnder(*canvas), 7u);
    Node* icon = d.find("Canvas/Board/TileItem/Icon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->getComponent<Image>()->sprite());
    EXPECT_TRUE(icon->getComponent<Image>()->sprite()->texture->isVector());
    EXPECT_EQ(d.find("Canvas/GameView")->getComponent<Probe>()->target, d.find("Canvas/Board/Tile3/Label"));
    EXPECT_EQ(Probe::awakes, 4);
}

// In frames, a load allowed in from the start is let in by a frame that does none of its other
// work: one frame more than the same load's pieces. One that fails says so once like any other.
TEST_F(SceneManagerTest, InFramesTheSceneIsLetInByAFrameOfItsOwnAndABrokenOneFails) {
    SceneManager::get().loadInFrames(true, 0.0);
    auto held = SceneManager::get().loadSceneAsync("Main");
    held->setAllowSceneActivation(false);
    int pieces = 0;
    while (SceneManager::get().wantsFrame() && pieces < 1000) {
        d.step();
        ++pieces;
    }
    held->setAllowSceneActivation(true);
    d.step();
    Weak<Node> first(d.world().findRoot("Canvas"));
    ASSERT_TRUE(first);

    auto op = SceneManager::get().loadSceneAsync("Main");
    int frames = 0;
    while (first && frames < 1000) {
        d.step();
        ++frames;
    }
    EXPECT_EQ(frames, pieces + 1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(d.world().findRoot("Canvas"));

    assets.write("scenes/Broken.json",
                 R"({"roots": [{"name": "Canvas", "components": [{"type": "Text", "fontSize": 1.5}]}]})");
    Log::Capture log;
    auto broken = SceneManager::get().loadSceneAsync("Broken");
    for (int i = 0; i < 1000 && !broken->isDone(); ++i)
        d.step();
    EXPECT_TRUE(broken->failed());
    EXPECT_NE(broken->error().find("field 'fontSize'"), std::string::npos) << broken->error();
    EXPECT_EQ(log.count("scenes/Broken.json"), 1u);
    EXPECT_EQ(SceneManager::get().activeScene(), "Main");
}

TEST(SceneManagerLifetime, EngineCanGoWhileALoadIsHeldBack) {
    TempAssets assets;
    for (bool inFrames : {false, true}) {
        std::shared_ptr<SceneLoadOperation> op;
        {
            TestDriver d;
            SceneManager::get().loadInFrames(inFrames, 0.0);
            op = SceneManager::get().loadSceneAsync("Main");
            op->setAllowSceneActivation(false);
            d.step(3);
        } // the engine and its scene manager go here, the worker perhaps still busy
        EXPECT_FALSE(op->isDone());
        EXPECT_GE(op->progress(), 0.f);
    }
}

TEST_F(SceneManagerTest, ButtonInALoadedSceneCallsItsBindingsByName) {
    ASSERT_TRUE(SceneManager::get().loadScene("Main"));
    d.step();
    auto* view = d.find("Canvas/GameView")->getComponent<Probe>();
    // The tap lands on the button's centre as laid out on screen, so the click travels through
    // input handling and hit testing before the bindings run.
    d.tap(d.screenCenter(d.find("Canvas/HintButton")));
    d.step();
    EXPECT_EQ(view->hints, 1);
    // The text is the argument that the second binding carries in the scene file.
    EXPECT_EQ(view->said, "hint");
}

TEST_F(SceneManagerTest, ButtonThatLoadsASceneFinishesItsClickFirst) {
    ASSERT_TRUE(SceneManager::get().loadScene("Menu"));
    d.step();
    auto* menu = d.find("Menu")->getComponent<Probe>();
    Weak<Node> menuAlive(d.find("Menu"));
    // Press and release fall in separate frames, so the click completes in the step after the
    // release.
    d.press(d.screenCenter(d.find("Menu/BtnPlay")));
    d.step();
    d.release(d.screenCenter(d.find("Menu/BtnPlay")));
    d.step();
    // The click ran both bindings; the switch waits for the next frame.
    ASSERT_TRUE(menuAlive);
    EXPECT_EQ(menu->hints, 1);
    d.step();
    EXPECT_FALSE(menuAlive);
    EXPECT_TRUE(d.world().findRoot("OtherCanvas"));
}

} // namespace
