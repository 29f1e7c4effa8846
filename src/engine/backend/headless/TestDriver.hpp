// TestDriver: runs the engine headless for tests and tools, and plays the player's part: pointer
// presses and moves in screen pixels, the wheel, the back key, frames stepped with a fixed time.
#pragma once

#include "engine/backend/headless/HeadlessBackend.hpp"
#include "engine/core/Engine.hpp"

#include <memory>
#include <string_view>

namespace engine {

class Node;

// The engine it makes has the standard services (engine/runtime/StandardServices.hpp); the
// process-wide parts stay as the test set them.
class TestDriver {
public:
    // The size is the pretend window's; a window less tall than the design's shape shows the game
    // in a portrait frame inside it (see ScreenFrame).
    explicit TestDriver(int widthPixels = 750, int heightPixels = 1334, float frameTime = 1.f / 60.f);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    Engine& engine() { return *engine_; }
    HeadlessBackend& backend() { return *backend_; }
    World& world() { return engine_->world(); }

    // Resizes the pretend window, as a player dragging its edge would (between frames).
    void setWindowSize(int widthPixels, int heightPixels);
    void setFrameTime(float seconds) { frameTime_ = seconds; }
    float frameTime() const { return frameTime_; }

    // Pointer events in screen pixels (origin at the frame's bottom left); they take effect in
    // the next frame. Events at window pixels (the pillarbox too) go to backend().queue().
    void press(Vec2 screen);
    void move(Vec2 screen);
    void release(Vec2 screen);
    // The wheel turned by `notches` (y away from the player, x to the right) over `screen`.
    void scroll(Vec2 screen, Vec2 notches);
    void back();

    void step(int frames = 1);
    void stepSeconds(float seconds);
    // What the real program does between frames when nothing moves: it sleeps until the engine's
    // next due time, then steps one frame spent asleep (see Engine::step). Returns the seconds
    // slept: 0 when a frame is wanted at once (one ordinary frame is stepped), infinity when
    // nothing is due (no frame is stepped: only an event would wake the program).
    double sleepUntilDue();
    // Steps until the predicate holds; false if it did not within maxFrames.
    template <class Pred> bool stepUntil(Pred pred, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred())
                return true;
            step();
        }
        return pred();
    }
    // A press, one frame, a release, one frame.
    void tap(Vec2 screen);
    // Press at `from`, move to `to` in `frames` steps (one frame each), release there.
    void drag(Vec2 from, Vec2 to, int frames = 10);

    // A node by world path ("Canvas/GameView/Map"); nullptr if absent.
    Node* find(std::string_view path) const;
    // The node's rectangle on screen (bounding box of its corners) and its pivot on screen.
    Rect screenRect(const Node* node) const;
    Vec2 screenPosition(const Node* node) const;
    Vec2 screenCenter(const Node* node) const;

private:
    HeadlessBackend* backend_;
    std::unique_ptr<Engine> engine_;
    float frameTime_;
};

} // namespace engine
