// SDL events to the engine's pointer and back key, as a player's mouse, finger and keys make them.
#include "engine/backend/sdl/SdlInput.hpp"

#include <gtest/gtest.h>

using engine::Input;
using engine::SdlInput;
using Kind = Input::EventKind;

namespace {

// A 450 x 800 window drawn at twice the density.
const SdlInput::Metrics kHiDpi{450, 800, 900, 1600};

// Coordinates are window points counted from the top left. The defaults give the left button of an
// ordinary mouse; passing SDL_TOUCH_MOUSEID as which marks an event SDL made up from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// Finger positions are fractions of the window from the top left, not points. The tests share one
// touch device, so fingers are told apart by id alone.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = touch;
    return e;
}

// A repeat other than zero marks a key that is being held, not a new press.
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

TEST(SdlInput, MousePositionsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        int x, y;
        engine::Vec2 pixels;
    } cases[] = {
        {0, 0, {1.f, 1599.f}},      // top left point: its centre, scaled twice
        {449, 799, {899.f, 1.f}},   // bottom right
        {225, 400, {451.f, 799.f}}, // middle
    };
    for (const Case& c : cases) {
        // A point's centre is half a point in, and y is flipped: (449, 799) gives 449.5 * 2 = 899
        // across and 1600 - 799.5 * 2 = 1 up.
        engine::Vec2 p = SdlInput::mouseToPixels(c.x, c.y, kHiDpi);
        EXPECT_FLOAT_EQ(p.x, c.pixels.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.pixels.y) << c.x << "," << c.y;
    }
    // A touch is already a continuous position, so no half point is added: 0.25 * 900 = 225
    // across, and 1600 - 0.25 * 1600 = 1200 up.
    engine::Vec2 t = SdlInput::touchToPixels(0.25f, 0.25f, kHiDpi);
    EXPECT_FLOAT_EQ(t.x, 225.f);
    EXPECT_FLOAT_EQ(t.y, 1200.f);
}

TEST(SdlInput, AMouseClickIsAPressMovesAndARelease) {
    SdlInput in;
    std::vector<Input::Event> out;
    // All four calls append to the same vector, which gives the second move an earlier move to
    // fold into.
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), kHiDpi, out);
    in.handle(mouseMove(110, 100), kHiDpi, out);
    in.handle(mouseMove(120, 100), kHiDpi, out); // folded into the previous move
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 120, 100), kHiDpi, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Kind::PointerDown);
    EXPECT_EQ(out[1].kind, Kind::PointerMove);
    // The folded move keeps the latest position: (120 + 0.5) * 2 = 241, where the first move alone
    // would have given 221.
    EXPECT_FLOAT_EQ(out[1].position.x, 241.f);
    EXPECT_EQ(out[2].kind, Kind::PointerUp);
    EXPECT_FALSE(in.pressed());
}

TEST(SdlInput, OtherButtonsAndTheReleaseOfAnUnpressedButtonAreIgnored) {
    SdlInput in;
    std::vector<Input::Event> out;
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), kHiDpi, out);
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT), kHiDpi, out);
    // The left button does drive the pointer, but with no press before it there is nothing to
    // release, so no stray PointerUp may reach the engine.
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10), kHiDpi, out);
    EXPECT_TRUE(out.empty());
}

TEST(SdlInput, ATouchDrivesThePointerAndItsMadeUpMouseEventsAreIgnored) {
    SdlInput in;
    std::vector<Input::Event> out;
    in.handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f), kHiDpi, out);
    // The made-up mouse events are mixed in between the real finger events. If they were taken
    // too, the one touch would be reported twice and more than three events would come out.
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 225, 400, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kHiDpi, out);
    in.handle(mouseMove(230, 400, SDL_TOUCH_MOUSEID), kHiDpi, out);
    in.handle(finger(SDL_FINGERMOTION, 0.6f, 0.5f), kHiDpi, out);
    in.handle(finger(SDL_FINGERUP, 0.6f, 0.5f), kHiDpi, out);
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 230, 400, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kHiDpi, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Kind::PointerDown);
    EXPECT_FLOAT_EQ(out[0].position.x, 450.f);
    EXPECT_FLOAT_EQ(out[0].position.y, 800.f);
    EXPECT_EQ(out[1].kind, Kind::PointerMove);
    EXPECT_EQ(out[2].kind, Kind::PointerUp);
    // The release carries the finger's own last position, 0.6 * 900 = 540.
    EXPECT_FLOAT_EQ(out[2].position.x, 540.f);
}

TEST(SdlInput, ASecondFingerAndTheMouseWaitUntilThePointerIsFree) {
    SdlInput in;
    std::vector<Input::Event> out;
    // Finger 1 takes the pointer here and keeps it until its own release. The five events between
    // its press and its release belong to finger 2 or the mouse and must leave no trace in the
    // output.
    in.handle(finger(SDL_FINGERDOWN, 0.2f, 0.2f, 1), kHiDpi, out);
    in.handle(finger(SDL_FINGERDOWN, 0.8f, 0.8f, 2), kHiDpi, out);
    in.handle(finger(SDL_FINGERMOTION, 0.9f, 0.9f, 2), kHiDpi, out);
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), kHiDpi, out);
    in.handle(mouseMove(6, 6), kHiDpi, out);
    in.handle(finger(SDL_FINGERUP, 0.8f, 0.8f, 2), kHiDpi, out);
    in.handle(finger(SDL_FINGERUP, 0.2f, 0.2f, 1), kHiDpi, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Kind::PointerDown);
    EXPECT_EQ(out[1].kind, Kind::PointerUp);
    // 0.2 * 900 = 180; the second finger's release would have given 720.
    EXPECT_FLOAT_EQ(out[1].position.x, 180.f) << "the first finger's release";
}

TEST(SdlInput, EscapeAndTheAndroidBackKeyAreTheBackKey) {
    SdlInput in;
    std::vector<Input::Event> out;
    in.handle(key(SDLK_ESCAPE), kHiDpi, out);
    in.handle(key(SDLK_AC_BACK), kHiDpi, out);
    in.handle(key(SDLK_ESCAPE, 1), kHiDpi, out); // held down: repeats are not presses
    in.handle(key(SDLK_a), kHiDpi, out);
    // One event for each of the two first presses; the repeat and the ordinary letter add none.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Kind::Back);
    EXPECT_EQ(out[1].kind, Kind::Back);
}

TEST(SdlInput, LosingTheWindowLetsGoOfAPress) {
    SdlInput in;
    std::vector<Input::Event> out;
    in.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), kHiDpi, out);
    // The button may come up while another window has the focus, so the loss itself has to end the
    // press. The real release that follows finds nothing pressed and adds no second PointerUp.
    in.handle(window(SDL_WINDOWEVENT_FOCUS_LOST), kHiDpi, out);
    in.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 100), kHiDpi, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].kind, Kind::PointerUp);
    EXPECT_FALSE(in.pressed());
    out.clear();
    in.handle(window(SDL_WINDOWEVENT_FOCUS_LOST), kHiDpi, out);
    EXPECT_TRUE(out.empty()) << "nothing to let go of";
}

} // namespace
