// The game in windows of any shape: a portrait frame inside a squarer or landscape window, taps on
// the bars at its sides reaching nothing, a drag carried on through a live resize, and the wheel
// scrolling the tray and the level list under the pointer.
#include "FlowFixture.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/Screen.hpp"

namespace flowtest {
namespace {

// Runs the game in windows of several shapes and checks that it is laid out and played inside a
// centred portrait frame. The parameterised test takes its windows and expected frames from this
// table; the tests after it each fix one window and try the side bars, a drag during a resize, or
// the wheel. Half of the spare width, rounded down, lies left of the frame: a 900 wide window with
// a frame of 337 gives (900 - 337) / 2 = 281. Screen sizes are those of the frame, while events
// queued straight into the backend use window positions.
struct Shape {
    int width, height;      // the window
    int frameWidth, frameX; // the frame inside it, at the window's full height
};

class WindowTest : public FlowFixture {
protected:
    // Measures against the frame, not the window, so something lying over a side bar counts as
    // outside. Half a pixel of slack on each edge absorbs rounding in the layout.
    bool inside(const engine::Rect& r) const {
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= engine::Screen::width() + 0.5f &&
               r.y + r.height <= engine::Screen::height() + 0.5f;
    }
    // Screen y grows upwards, so the lower rectangle's top edge has to stay at or under the upper
    // one's bottom edge. Swapping the arguments makes the check fail for a correct layout.
    static bool apart(const engine::Rect& below, const engine::Rect& above) {
        return below.y + below.height <= above.y + 0.5f;
    }
    engine::ScrollRect* tray() const { return board->trayScroll(); }
    // Gets smaller as the tray moves on to the pieces further right.
    float trayX() const { return board->bottomBoardContentTransform->localPosition().x; }
};

// A class of its own, so that the shape table multiplies just the layout test and not the tests
// written for one window.
class WindowShapes : public WindowTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(WindowShapes, TheGameKeepsItsPhoneLayoutAndPlaysByPointer) {
    const Shape& s = GetParam();
    startAtMenu(s.width, s.height);
    const engine::ScreenFrame& frame = driver->engine().frame();
    EXPECT_EQ(frame.windowWidth, s.width);
    // The window's width and the screen's width differ whenever there are side bars: 900 against
    // 337 in the first shape.
    EXPECT_EQ(engine::Screen::width(), s.frameWidth);
    EXPECT_EQ(engine::Screen::height(), s.height);
    EXPECT_EQ(frame.x, s.frameX);
    EXPECT_GE(engine::Screen::canvasSize().y, 1333.f) << "never shorter than the design";

    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);
    driver->step(2);
    // Top bar above the board above the tray, all on screen.
    const engine::Rect top = driver->screenRect(find("Canvas/TopView/GameIcon"));
    const engine::Rect cells = driver->screenRect(board->playBoard);
    const engine::Rect strip = driver->screenRect(find("Canvas/GameView/BottomBoard"));
    EXPECT_TRUE(inside(top) && inside(cells) && inside(strip));
    EXPECT_TRUE(apart(cells, top)) << "the board is clear of the top bar";
    EXPECT_TRUE(apart(strip, cells)) << "the tray is clear of the board";

    Node* dial = winLevel();
    EXPECT_NE(dial, nullptr) << "the level is played by pointer inside the frame";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         ::testing::Values(Shape{900, 600, 337, 281}, Shape{700, 900, 505, 97},
                                           Shape{1920, 1080, 607, 656}, Shape{1080, 2340, 1080, 0},
                                           Shape{750, 1334, 750, 0}, Shape{1080, 1920, 1080, 0}),
                         [](const auto& tested) {
                             // Test names must be unique and may not hold spaces or punctuation,
                             // hence "900x600". Listing the same window size twice would clash.
                             return std::to_string(tested.param.width) + "x" +
                                    std::to_string(tested.param.height);
                         });

TEST_F(WindowTest, TapsOnTheBarsBesideTheFrameReachNothing) {
    startAtMenu(900, 600);
    const Vec2 play = driver->screenCenter(find("Canvas/MainMenu/BtnPlay"));
    const size_t before = events().size();
    // The frame covers x from 281 to 618 here, so two of these points lie on each bar, 270 and 630
    // just outside the edges. The height is the play button's own, which leaves x as the sole
    // reason for a miss.
    for (float x : {10.f, 270.f, 630.f, 890.f}) {
        driver->backend().queue({engine::Input::EventKind::PointerDown, {x, play.y}});
        driver->step();
        driver->backend().queue({engine::Input::EventKind::PointerUp, {x, play.y}});
        driver->step();
    }
    EXPECT_TRUE(shown("Canvas/MainMenu"));
    EXPECT_EQ(events().size(), before) << "no button heard them";
    EXPECT_EQ(clicks(), 0u);
    tap("Canvas/MainMenu/BtnPlay");
    EXPECT_FALSE(shown("Canvas/MainMenu")) << "the same button inside the frame";
}

TEST_F(WindowTest, ADragCarriesOnWhileTheWindowIsResized) {
    startAtMenu(750, 1334);
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(Common::gState, GameState::ePlaying);
    Node* slot = board->_tileGroupArray[0];
    Node* group = slot->find("Group");
    driver->press(driver->screenPosition(slot));
    driver->step();
    // The piece is lifted after the press has been held for a while. The result of the wait is not
    // looked at here; the assertion after it catches a piece that never lifted.
    driver->stepUntil([&] { return board->_touchedTileGroup != nullptr; }, 30);
    ASSERT_EQ(board->_touchedTileGroup, group);
    movePointer(engine::Input::pointerPosition() + Vec2(0.f, 60.f), 3);

    // The player drags the window's edge: landscape, then back to a tall phone, mid-drag.
    for (auto [w, h] : {std::pair{1200, 700}, std::pair{1080, 2340}}) {
        driver->setWindowSize(w, h);
        // Gives the layout time to follow the new size before the piece is checked and moved. The
        // pointer's position is read afresh below, since the frame has changed around it.
        driver->step(2);
        EXPECT_EQ(board->_touchedTileGroup, group) << w << "x" << h << ": still lifted";
        movePointer(engine::Input::pointerPosition() + Vec2(0.f, 10.f), 2);
    }
    // Drop it on its place, worked out in the frame the window has now.
    auto* piece = group->getComponent<TileGroupCtrl>();
    TileCtrl* first = nullptr;
    // Takes the first tile that is not blank as the one to aim with, because a blank tile is no
    // visible part of the piece.
    for (TileCtrl* t : piece->tiles())
        if (!t->isBlank && !first)
            first = t;
    ASSERT_NE(first, nullptr);
    // The lifted piece need not sit right under the pointer, so the gap is measured and taken off
    // the goal. If the tile is 20 above the pointer and its cell is at y 900, the pointer has to
    // go to 880.
    const Vec2 offset = driver->screenPosition(first->node()) - engine::Input::pointerPosition();
    const Vec2 target = cellScreen(piece->resultRow + first->row, piece->resultCol + first->col) - offset;
    movePointer(target, 4);
    driver->step();
    driver->release(target);
    driver->step(3);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    EXPECT_EQ(group->parent(), board->playBoard) << "placed on the board";
}

TEST_F(WindowTest, TheWheelScrollsTheTrayUnderThePointer) {
    // A first level of ten one-row pieces: more than the tray shows at once.
    std::string map = "---lv0---\n";
    nlohmann::json pieces = nlohmann::json::array();
    // Piece r is the whole of row r, so the ten rows of the map and the ten pieces match exactly.
    for (int r = 0; r < 10; ++r) {
        map += "111,\n";
        pieces.push_back({{"r", r}, {"c", 0}, {"str", "111"}});
    }
    // Each marker ends the level before it and opens the next. Levels 1 to 89 get one row; marker
    // 90 gets none and just closes level 89.
    for (int i = 1; i <= 90; ++i)
        map += "---lv" + std::to_string(i) + "---\n" + (i < 90 ? "111,\n" : "");
    nlohmann::json tiles = nlohmann::json::array({pieces});
    for (int i = 1; i < 90; ++i)
        tiles.push_back(nlohmann::json::array({{{"r", 0}, {"c", 0}, {"str", "111"}}}));
    writeAsset("LevelData/levelsmap.txt", map);
    writeAsset("LevelData/tiles.json", tiles.dump());
    startAtMenu(900, 600);
    tap("Canvas/MainMenu/BtnPlay");
    ASSERT_EQ(board->_tileGroupArray.size(), 10u);
    driver->step(2);
    const float start = trayX();
    const Vec2 over = driver->screenCenter(find("Canvas/GameView/BottomBoard"));
    driver->scroll(over, {0.f, -2.f});
    driver->step();
    EXPECT_LT(trayX(), start - 100.f) << "towards the player: on to the pieces on the right";
    EXPECT_EQ(board->_touchedTileGroup, nullptr) << "the wheel lifts nothing";
    driver->scroll(over + Vec2(0.f, 300.f), {0.f, -2.f}); // over the board
    // Read after the turn is queued but before the step that handles it, so it is still the tray's
    // position from the first scroll.
    const float moved = trayX();
    driver->step();
    EXPECT_FLOAT_EQ(trayX(), moved);
    // Fifty back against the two used to get here: far more than needed, so the tray has to stop
    // at its left end.
    driver->scroll(over, {0.f, 50.f});
    driver->step();
    EXPECT_NEAR(trayX(), start, 0.5f) << "back to the left end and no further";
}

TEST_F(WindowTest, TheWheelScrollsTheLevelList) {
    startAtMenu(1920, 1080);
    tap("Canvas/MainMenu/BtnLevels");
    driver->step(2);
    Node* easy = find("Canvas/SelectLevel/Scroll/Viewport/EasyContent");
    ASSERT_NE(easy, nullptr);
    const float start = easy->localPosition().y;
    const Vec2 over = driver->screenCenter(find("Canvas/SelectLevel/Scroll"));
    driver->scroll(over, {0.f, -3.f});
    driver->step();
    EXPECT_GT(easy->localPosition().y, start + 100.f) << "the list moves up to show later levels";
    // One back after three on must leave the list between its start and where the first turn took
    // it, which shows that both directions work and differ in size.
    driver->scroll(over, {0.f, 1.f});
    driver->step();
    EXPECT_LT(easy->localPosition().y, start + 200.f);
    EXPECT_GT(easy->localPosition().y, start);
    // The same turn over the bar beside the frame scrolls nothing.
    const float y = easy->localPosition().y;
    // The frame starts at x 656 in this window, so x 40 is well inside the left bar. The event
    // goes in at a window position, at half the window's height, where the list itself would be.
    driver->backend().queue({engine::Input::EventKind::Scroll, {40.f, 540.f}, {0.f, -3.f}});
    driver->step();
    EXPECT_FLOAT_EQ(easy->localPosition().y, y);
}

} // namespace
} // namespace flowtest
