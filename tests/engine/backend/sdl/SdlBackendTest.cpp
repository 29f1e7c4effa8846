// The window backend on SDL's dummy video driver (a window in memory): frames drawn only when something
// changed and at most at the display's rate, captures of the finished frame, SDL events reaching
// buttons, closing the window.
#include "engine/backend/sdl/SdlBackend.hpp"

#include "PointerFlood.hpp"
#include "SoftwareCanvas.hpp"
#include "engine/core/Assets.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <tuple>

using namespace sdltest;
using engine::Node;

namespace {

class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        engine::SdlBackendOptions options;
        options.width = 300;
        options.height = 400;
        options.fonts = defaultFonts();
        auto backend = engine::SdlBackend::open(options);
        ASSERT_TRUE(backend) << SDL_GetError();
        sdl = backend.get();
        engine = std::make_unique<engine::Engine>(std::move(backend));
        engine->service<engine::EventSystem>();
    }
    void TearDown() override {
        engine.reset();
        SDL_Quit();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
    }
    // One frame as the program's loop runs it: present the last one, pace, step.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine->backend().waitForNextFrame(0.0);
            engine->step(1.f / 60.f);
        }
    }
    Node* scene() {
        Node* root = engine->world().createRoot("Root");
        root->setAnchors({0, 0}, {1, 1});
        root->setSizeDelta({0, 0});
        root->addComponent<engine::Image>()->setColor({1, 1, 1, 1});
        return root;
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = 0;
        push(e);
    }

    engine::SdlBackend* sdl = nullptr;
    std::unique_ptr<engine::Engine> engine;
};

// The fixture's window, 300 x 400, is squarer than a phone: the screen is the portrait frame of
// the design's shape at the window's full height, 400 * 750 / 1334 = 224 pixels wide, centred.
TEST_F(Backend, TheScreenIsThePortraitFrameInsideTheDrawable) {
    frame();
    EXPECT_EQ(engine->frame().windowWidth, sdl->pixelWidth());
    EXPECT_EQ(engine->frame().windowHeight, sdl->pixelHeight());
    EXPECT_EQ(engine->screenWidth(), 224);
    EXPECT_EQ(engine->screenHeight(), 400);
    EXPECT_EQ(engine->frame().x, 38);
}

TEST_F(Backend, TheScreenFollowsTheWindowWhenItIsResized) {
    Node* root = scene();
    Node* corner = root->createChild("Corner");
    corner->setAnchors({1, 1}, {1, 1});
    corner->setSizeDelta({100, 100});
    corner->setAnchoredPosition({-50, -50});
    frame(2);
    const long drawn = sdl->framesDrawn();
    SDL_SetWindowSize(sdl->sdlWindow(), 500, 300);
    frame(2);
    EXPECT_EQ(engine->frame().windowWidth, 500);
    EXPECT_EQ(engine->screenWidth(), 168);
    EXPECT_EQ(engine->screenHeight(), 300);
    EXPECT_GT(sdl->framesDrawn(), drawn) << "the new size is drawn";
    // Still 750 units across the frame: the corner node sits at the frame's new top right corner.
    engine::Vec2 at = engine::Camera::worldToScreen(corner->position());
    EXPECT_NEAR(at.x, 168 - 50 * 168 / 750.f, 0.5f);
    EXPECT_NEAR(at.y, 300 - 50 * 168 / 750.f, 0.5f);
    SDL_SetWindowSize(sdl->sdlWindow(), 300, 600);
    frame(2);
    EXPECT_EQ(engine->screenWidth(), 300) << "a window taller than a phone is all frame";
    EXPECT_EQ(engine->screenHeight(), 600);
}

// The player holds the pointer down while the window's edge is dragged: the press lasts, and the
// pointer's later moves are measured in the frame the window has now.
TEST_F(Backend, APressHeldThroughAResizeCarriesOnInTheNewFrame) {
    scene();
    frame(2);
    mouse(SDL_MOUSEBUTTONDOWN, 150, 200);
    frame();
    ASSERT_TRUE(engine::Input::pointerHeld());
    for (auto [w, h, frameX] : {std::tuple{600, 400, 188}, std::tuple{300, 700, 0}}) {
        SDL_SetWindowSize(sdl->sdlWindow(), w, h);
        frame(2);
        EXPECT_TRUE(engine::Input::pointerHeld()) << w << "x" << h;
        EXPECT_EQ(engine->frame().x, frameX);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = frameX + 100;
        e.motion.y = 100;
        push(e);
        frame();
        EXPECT_TRUE(engine::Input::pointerHeld());
        EXPECT_NEAR(engine::Input::pointerPosition().x, 100.5f, 0.01f) << w << "x" << h;
        EXPECT_NEAR(engine::Input::pointerPosition().y, h - 100 - 0.5f, 0.01f) << w << "x" << h;
    }
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    frame();
    EXPECT_FALSE(engine::Input::pointerHeld());
}

TEST_F(Backend, AFrameIsDrawnOnlyWhenSomethingChanged) {
    Node* root = scene();
    Node* box = rect(root, "Box", {0, 0}, {100, 100}, {1, 0, 0, 1});
    frame(3);
    const long drawn = sdl->framesDrawn();
    EXPECT_GE(drawn, 1);
    frame(10);
    EXPECT_EQ(sdl->framesDrawn(), drawn) << "an idle screen is not drawn again";
    // Each kind of change a component's update might make is drawn in the next frame.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"position",
         [&] {
             box->setLocalPosition({50, 0, 0});
         }},
        {"scale",
         [&] {
             box->setLocalScale({2, 2, 1});
         }},
        {"rotation",
         [&] {
             box->setLocalEulerAngles({0, 0, 30});
         }},
        {"size",
         [&] {
             box->setSizeDelta({120, 80});
         }},
        {"anchored position",
         [&] {
             box->setAnchoredPosition({-40, 10});
         }},
        {"pivot",
         [&] {
             box->setPivot({0, 0});
         }},
        {"anchors",
         [&] {
             box->setAnchors({0, 0}, {0, 0});
         }},
        {"colour",
         [&] {
             box->getComponent<engine::Image>()->setColor({0, 0, 1, 1});
         }},
        {"active", [&] { box->setActive(false); }},
    };
    long expected = drawn;
    for (const auto& [what, change] : changes) {
        change();
        frame();
        EXPECT_EQ(sdl->framesDrawn(), ++expected) << what;
        frame(3);
        EXPECT_EQ(sdl->framesDrawn(), expected) << "idle again after the " << what;
    }
    EXPECT_EQ(sdl->framesPresented(), expected) << "every drawn frame reaches the screen once";
}

TEST_F(Backend, CaptureReadsTheFinishedFrameEvenAfterIdleFrames) {
    Node* root = scene();
    rect(root, "Red", {0, 0}, {750, 2000}, {1, 0, 0, 1})->setAnchoredPosition({-375, 0}); // the left half
    frame(5); // idle by now: the back buffer was presented
    std::shared_ptr<engine::Texture> shot;
    auto* holder = root->getComponent<engine::Image>();
    struct Catcher {
        static engine::Routine run(engine::Backend* b, std::shared_ptr<engine::Texture>* out) {
            co_await engine::endOfFrame();
            *out = b->capture({0, 0, 224, 400});
        }
    };
    holder->startCoroutine(Catcher::run(&engine->backend(), &shot));
    frame();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 224);
    EXPECT_EQ(shot->height, 400);
    EXPECT_EQ(shot->format, engine::Texture::Format::RGB24);
    // Screen pixels are the frame's: its left edge is the capture's first column.
    auto at = [&](int x, int row) {
        const std::uint8_t* p = &shot->pixels[(static_cast<size_t>(row) * 224 + x) * 3];
        return Rgba{p[0], p[1], p[2], 255};
    };
    EXPECT_TRUE(near(at(0, 200), {255, 0, 0, 255})) << str(at(0, 200));
    EXPECT_TRUE(near(at(100, 200), {255, 0, 0, 255})) << str(at(100, 200));
    EXPECT_TRUE(near(at(124, 200), {255, 255, 255, 255})) << str(at(124, 200));
    EXPECT_TRUE(near(at(223, 200), {255, 255, 255, 255})) << str(at(223, 200));
}

// An ad the host shows over the game is not in the game's picture (the share preview), but
// stays in the window.
TEST_F(Backend, ACaptureLeavesOutWhatTheHostShowsOverTheGame) {
    scene(); // white
    Node* host = engine->world().createRoot("Host");
    host->setAnchors({0, 0}, {1, 1});
    host->setSizeDelta({0, 0});
    host->setHostLayer(true);
    rect(host, "Ad", {0, 0}, {750, 2000}, {0, 0, 1, 1});
    frame(3);
    std::shared_ptr<engine::Texture> shot, window;
    struct Catcher {
        static engine::Routine run(engine::SdlBackend* b, std::shared_ptr<engine::Texture>* shot,
                                   std::shared_ptr<engine::Texture>* window) {
            co_await engine::endOfFrame();
            *shot = b->capture({0, 0, 224, 400});
            *window = b->captureWindow();
        }
    };
    engine->world().findRoot("Root")->getComponent<engine::Image>()->startCoroutine(
        Catcher::run(sdl, &shot, &window));
    frame();
    ASSERT_TRUE(shot && window);
    const std::uint8_t* p = &shot->pixels[(200 * 224 + 112) * 3];
    EXPECT_TRUE(near(Rgba{p[0], p[1], p[2], 255}, {255, 255, 255, 255})) << str(Rgba{p[0], p[1], p[2], 255});
    const size_t stride = static_cast<size_t>(window->width) * 3;
    const std::uint8_t* q = &window->pixels[200 * stride + static_cast<size_t>(window->width / 2) * 3];
    EXPECT_TRUE(near(Rgba{q[0], q[1], q[2], 255}, {0, 0, 255, 255})) << str(Rgba{q[0], q[1], q[2], 255});

    host->setHostLayer(false); // an ordinary root is the game's
    std::shared_ptr<engine::Texture> again;
    struct Plain {
        static engine::Routine run(engine::Backend* b, std::shared_ptr<engine::Texture>* out) {
            co_await engine::endOfFrame();
            *out = b->capture({0, 0, 224, 400});
        }
    };
    engine->world().findRoot("Root")->getComponent<engine::Image>()->startCoroutine(Plain::run(sdl, &again));
    frame();
    ASSERT_TRUE(again);
    const std::uint8_t* r = &again->pixels[(200 * 224 + 112) * 3];
    EXPECT_TRUE(near(Rgba{r[0], r[1], r[2], 255}, {0, 0, 255, 255})) << str(Rgba{r[0], r[1], r[2], 255});
}

TEST_F(Backend, MouseEventsClickAButtonAsAPlayerWould) {
    Node* root = scene();
    Node* button = rect(root, "Button", {0, -250}, {300, 120}, {0, 0, 1, 1});
    int clicks = 0;
    button->addComponent<engine::Button>()->addListener([&] { ++clicks; });
    frame(2);
    // The button's centre: world (0, -250) is 75 pixels below the window's centre.
    mouse(SDL_MOUSEBUTTONDOWN, 150, 275);
    frame();
    EXPECT_TRUE(button->getComponent<engine::Button>()->isPressed());
    mouse(SDL_MOUSEBUTTONUP, 150, 275);
    frame();
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 150, 275);
    mouse(SDL_MOUSEBUTTONUP, 20, 20); // released elsewhere
    frame(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Backend, PressesOnThePillarboxReachNothing) {
    Node* root = scene();
    // As wide as the frame: its ends touch the frame's edges, 38 pixels in from the window's.
    Node* bar = rect(root, "Bar", {0, -250}, {750, 120}, {0, 0, 1, 1});
    int clicks = 0;
    bar->addComponent<engine::Button>()->addListener([&] { ++clicks; });
    frame(2);
    for (int x : {5, 30, 270, 295}) {
        mouse(SDL_MOUSEBUTTONDOWN, x, 275);
        frame();
        EXPECT_FALSE(bar->getComponent<engine::Button>()->isPressed()) << x;
        mouse(SDL_MOUSEBUTTONUP, x, 275);
        frame();
    }
    EXPECT_EQ(clicks, 0);
    for (int x : {40, 259}) {
        mouse(SDL_MOUSEBUTTONDOWN, x, 275);
        frame();
        mouse(SDL_MOUSEBUTTONUP, x, 275);
        frame();
    }
    EXPECT_EQ(clicks, 2) << "just inside the frame's edges";
}

TEST_F(Backend, EscapeIsTheBackKey) {
    scene();
    frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    frame();
    EXPECT_TRUE(engine::Input::backPressed());
    frame();
    EXPECT_FALSE(engine::Input::backPressed());
}

TEST_F(Backend, ClosingTheWindowEndsTheRun) {
    scene();
    frame();
    EXPECT_FALSE(engine->quitting());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    engine->run(); // returns once the close is seen
    EXPECT_TRUE(engine->quitting());
}

// A held piece follows a pointer that reports 500 motions a second, far more often than a
// display shows frames: the motions still reach the game, but the frames come at most at the
// display's rate (60 a second where it does not say), each a display's frame after the last.
// Were a motion to end the wait for the next frame, the frames would follow the pointer's rate.
TEST_F(Backend, APointerFasterThanTheDisplayDrawsAtMostTheDisplaysFrames) {
    Node* root = scene();
    Node* piece = rect(root, "Piece", {0, 0}, {40, 40}, {1, 0, 0, 1});
    frame(2);
    mouse(SDL_MOUSEBUTTONDOWN, 150, 200);
    frame();
    ASSERT_TRUE(engine::Input::pointerHeld());

    SDL_DisplayMode mode{};
    const int rate =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    constexpr int kMotionsPerSecond = 500;
    constexpr auto kSpell = std::chrono::milliseconds(1500);
    std::atomic<bool> done{false};
    std::atomic<long> sent{0};
    std::thread pointer = test::floodPointer(done, sent, kMotionsPerSecond, 200);
    // The program's own loop, the piece following the pointer.
    const long drawn0 = sdl->framesDrawn(), presented0 = sdl->framesPresented();
    long moved = 0;
    float lastX = engine::Input::pointerPosition().x;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kSpell) {
        engine->backend().waitForNextFrame(engine->idleSeconds());
        engine->step(1.f / 60.f);
        const engine::Vec2 at = engine::Input::pointerPosition();
        if (at.x != lastX) {
            ++moved;
            lastX = at.x;
        }
        piece->setLocalPosition({at.x - 112.f, 0.f, 0.f});
    }
    engine->backend().waitForNextFrame(0.0); // presents the last frame drawn
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    pointer.join();
    const long presented = sdl->framesPresented() - presented0, drawn = sdl->framesDrawn() - drawn0;

    EXPECT_GE(sdl->frameSeconds(), 1.0 / rate - 1e-9) << "frames are paced at most at the display's rate";
    EXPECT_GE(static_cast<double>(sent.load()), 3.0 * seconds * rate)
        << "the pointer moved far faster than the display";
    EXPECT_LE(presented, static_cast<long>(seconds * rate) + 2)
        << presented << " frames in " << seconds << " s with " << sent << " motions";
    EXPECT_GE(moved, presented / 2) << "the frames show the pointer's moves";
    EXPECT_GE(drawn, 10) << "the piece was drawn where the pointer went";
    EXPECT_EQ(drawn, presented);
    mouse(SDL_MOUSEBUTTONUP, 150, 200);
    frame();
}

// A still screen sleeps in the event wait with no time limit; another thread's wake (a host
// message, a finished transfer) and a key each end the sleep. Were they lost, the wait would
// last until the test's time limit.
TEST_F(Backend, TheSleepOfAStillScreenEndsOnAWakeOrAnEvent) {
    scene();
    frame(3);
    const double forever = std::numeric_limits<double>::infinity();
    ASSERT_EQ(engine->idleSeconds(), forever);
    const auto start = std::chrono::steady_clock::now();
    std::thread([] { engine::Engine::wake(); }).join();
    engine->backend().waitForNextFrame(forever);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    engine->backend().waitForNextFrame(forever);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    engine->step(1.f / 60.f);
    EXPECT_TRUE(engine::Input::backPressed()) << "the key that ended the sleep reaches the game";
}

// What a still screen stopped showing is dropped a second later: the sleep ends for it, and the
// frame after draws nothing and drops it. Were the wake missing, the sleep would last until the
// test's time limit.
TEST_F(Backend, AStillScreenWakesToDropWhatItNoLongerShows) {
    Node* root = scene();
    Node* shown = root->createChild("Shown");
    shown->addComponent<engine::Text>()->setText("Menu");
    Node* gone = root->createChild("Gone");
    gone->addComponent<engine::Text>()->setText("Loading");
    frame(3);
    gone->setActive(false);
    frame(3);
    auto& texts = sdl->renderer().texts();
    ASSERT_EQ(texts.entryCount(), 2u);
    const double forever = std::numeric_limits<double>::infinity();
    ASSERT_EQ(engine->idleSeconds(), forever);
    const long drawn = sdl->framesDrawn();
    for (int i = 0; i < 5 && texts.entryCount() == 2u; ++i) {
        engine->backend().waitForNextFrame(engine->idleSeconds());
        engine->step(1.f / 60.f);
    }
    EXPECT_EQ(texts.entryCount(), 1u) << "the hidden label's rendering is dropped";
    EXPECT_EQ(sdl->framesDrawn(), drawn) << "nothing changed on the screen";
    EXPECT_EQ(engine->idleSeconds(), forever);
}

} // namespace
