// Dragging and placing: the lift, the piece held above the finger, the snap rule, refused drops,
// pieces sent back by an overlap, picking placed pieces up again, the tray swipe and the shadow.
#include "BoardFixture.hpp"

namespace boardtest {
namespace {

constexpr int kPlain = 23;

std::vector<TestLevel> withLevelAt(int index, TestLevel level) {
    std::vector<TestLevel> levels(static_cast<size_t>(index) + 1, rowsLevel(1));
    levels[static_cast<size_t>(index)] = std::move(level);
    return levels;
}

// 3 x 3, with a one-tile piece, a piece whose first layout cell is blank, and two rows.
TestLevel snapLevel() {
    TestLevel level;
    level.rows = {"111", "111", "111"};
    level.pieces = {{0, 0, "100"}, {0, 0, "011"}, {1, 0, "111"}, {2, 0, "111"}};
    return level;
}

class DragTest : public BoardFixture {
protected:
    // Marking the guide as done before the level starts lets a test lift whichever piece it wants;
    // while the guide runs, only its own piece can be lifted.
    void play(TestLevel level, int width = 750, int height = 1334) {
        useLevels(withLevelAt(kPlain, std::move(level)));
        startGame(width, height);
        setGuided(true);
        playLevel(GameStage::eEasy, kPlain);
    }
    // Reads each piece's tiles as one string with no break between layout rows, so the piece
    // "100,100" is looked up as "100100". The first match wins, and a shape that is missing
    // records a failure and returns slot 0.
    size_t slotOf(const std::string& str) const {
        for (size_t k = 0; k < board->_tileGroupArray.size(); ++k) {
            std::string shape;
            TileGroupCtrl* g = pieceOfSlot(k);
            for (TileCtrl* t : g->tiles())
                shape += t->isBlank ? '0' : '1';
            if (shape == str)
                return k;
        }
        ADD_FAILURE() << "no piece " << str;
        return 0;
    }
    // Lifts slot k and drags so that the first tile's centre lands on `screen`, then lets go.
    void dropFirstTileAt(size_t k, Vec2 screen) {
        ASSERT_TRUE(lift(k));
        // A first move makes the piece follow the pointer, and only then is the distance from
        // pointer to first tile the one that holds for the rest of the drag. Taking it off the
        // wanted point gives the pointer's target: with a tile 200 above the pointer, the pointer
        // has to go 200 below the point.
        dragPointer(screenOf(slot(k)) + Vec2(0.f, 40.f), 1);
        Node* first = pieceNode(k)->child(0);
        Vec2 offset = screenOf(first) - engine::Input::pointerPosition();
        Vec2 target = screen - offset;
        dragPointer(target, 3);
        driver->release(target);
        driver->step();
    }
    // Between drags the shadow pointer is null, so it is tested first.
    bool shadowShown() const { return board->_tileGroupShadow && board->_tileGroupShadow->activeSelf(); }
};

class HeldPiece : public DragTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(HeldPiece, PivotFloatsFingerDistanceAboveThePointer) {
    auto [w, h] = GetParam();
    play(snapLevel(), w, h);
    ASSERT_TRUE(lift(slotOf("111")));
    Node* piece = board->_touchedTileGroup;
    for (Vec2 to : {Vec2(200.f, 900.f), Vec2(600.f, 1200.f), Vec2(420.f, 700.f)}) {
        driver->move(to);
        driver->step();
        // Every frame, not only after settling: the piece never overshoots on dense screens.
        Vec3 expected = engine::Camera::screenToWorld(to) + Vec3(0.f, 200.f, 0.f);
        EXPECT_NEAR(piece->position().x, expected.x, 1e-3f);
        EXPECT_NEAR(piece->position().y, expected.y, 1e-3f);
    }
    // Held, it is the last thing its canvas draws, after the top bar, at the board's cell scale.
    Node* canvas = piece->parent();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->parent(), nullptr);
    EXPECT_EQ(piece->siblingIndex(), static_cast<int>(canvas->childCount()) - 1);
    Node* top = driver->find("Canvas/TopView");
    ASSERT_NE(top, nullptr);
    EXPECT_LT(top->siblingIndex(), piece->siblingIndex());
    const Vec3 boardScale = board->playBoard->lossyScale() * board->_tileScale;
    EXPECT_NEAR(piece->lossyScale().x, boardScale.x, 1e-4f);
    EXPECT_NEAR(piece->lossyScale().y, boardScale.y, 1e-4f);
    EXPECT_FALSE(board->trayScroll()->horizontal());
}

// The window changes under a held piece: the pointer is where it was on the window, which lies
// elsewhere in the new frame, and the piece goes there without waiting for the pointer to move.
TEST_F(DragTest, AfterAResizeAHeldPieceFollowsThePointersNewPlace) {
    play(snapLevel());
    ASSERT_TRUE(lift(slotOf("111")));
    Node* piece = board->_touchedTileGroup;
    const Vec2 at(300.f, 800.f);
    driver->move(at);
    driver->step();
    const Vec2 onWindow = driver->engine().frame().toWindow(at);
    for (auto [w, h] : {std::pair{1000, 1334}, std::pair{600, 1200}, std::pair{750, 1334}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        driver->setWindowSize(w, h);
        driver->step();
        const Vec2 now = driver->engine().frame().clamp(driver->engine().frame().toFrame(onWindow));
        EXPECT_NEAR(engine::Input::pointerPosition().x, now.x, 1e-3f);
        EXPECT_NEAR(engine::Input::pointerPosition().y, now.y, 1e-3f);
        const Vec3 expected = engine::Camera::screenToWorld(now) + Vec3(0.f, 200.f, 0.f);
        EXPECT_NEAR(piece->position().x, expected.x, 1e-2f);
        EXPECT_NEAR(piece->position().y, expected.y, 1e-2f);
    }
    EXPECT_EQ(board->_touchedTileGroup, piece);
}

INSTANTIATE_TEST_SUITE_P(Screens, HeldPiece, ::testing::Values(std::pair{750, 1334}, std::pair{1080, 2340}));

struct SnapCase {
    const char* name;
    Vec2 offsetFromCell01Centre; // design units, where the first tile's centre is let go
    int row, col;                // the cell the one-tile piece must end on
};

class SnapRule : public DragTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(SnapRule, FirstTileCentreChoosesTheCell) {
    const SnapCase& c = GetParam();
    play(snapLevel());
    Vec2 at = cellScreen(0, 1) + c.offsetFromCell01Centre * engine::Screen::scaleFactor();
    dropFirstTileAt(slotOf("100"), at);
    EXPECT_EQ(cell(c.row, c.col), 3) << c.name;
    // Counting over the whole board shows that the two blanks of "100" mark nothing; checking the
    // target cell alone would miss a stray mark.
    int covered = 0;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            covered += cell(r, col) == 3;
    EXPECT_EQ(covered, 1) << c.name;
}

// A border belongs to the cell on its right or below it. Cells are 70 by 71, so -35 sideways is
// the border of columns 0 and 1 and stays in column 1, while -106.5 is -71 - 35.5, the border of
// rows 1 and 2, and goes to row 2.
INSTANTIATE_TEST_SUITE_P(Boundaries, SnapRule,
                         ::testing::Values(SnapCase{"centre", {0.f, 0.f}, 0, 1},
                                           SnapCase{"on the right border", {35.f, 0.f}, 0, 2},
                                           SnapCase{"just left of it", {34.5f, 0.f}, 0, 1},
                                           SnapCase{"on the left border", {-35.f, 0.f}, 0, 1},
                                           SnapCase{"on the lower border", {0.f, -35.5f}, 1, 1},
                                           SnapCase{"just above it", {0.f, -35.f}, 0, 1},
                                           SnapCase{"on the upper border of row 1", {0.f, -106.5f}, 2, 1}),
                         [](const auto& tested) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameterised test's name, so the blanks have to go.
                             std::string n = tested.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST_F(DragTest, BlankFirstCellSnapsByItsOwnPosition) {
    play(snapLevel());
    size_t k = slotOf("011");
    // The blank cell goes to (1, 0): the two tiles land on (1, 1) and (1, 2).
    dropFirstTileAt(k, cellScreen(1, 0) + Vec2(20.f, -10.f));
    // The blank cell steers the snap but takes no space, so (1,0) stays free.
    EXPECT_EQ(cell(1, 0), 1);
    EXPECT_EQ(cell(1, 1), 3);
    EXPECT_EQ(cell(1, 2), 3);
    EXPECT_FALSE(slot(k)->activeSelf());
}

struct WrongDrop {
    const char* name;
    int row, col; // anchor of a two-tile row piece "110"
};

class RefusedDrop : public DragTest, public ::testing::WithParamInterface<WrongDrop> {};

TEST_P(RefusedDrop, SendsThePieceBackToItsSlot) {
    // Row 0: free, free, filled, no cell.
    TestLevel level;
    level.rows = {"1120", "1111"};
    level.pieces = {{0, 0, "110"}, {1, 0, "110"}, {1, 2, "110"}};
    play(level);
    const WrongDrop& c = GetParam();
    size_t k = slotWithSolution(0, 0);
    std::vector<std::vector<int>> before = board->_mapInfoArray;
    // True only says that the gesture was carried out; whether the piece was accepted shows in the
    // map, which must be the same as before.
    ASSERT_TRUE(dropAt(k, c.row, c.col));
    EXPECT_EQ(board->_mapInfoArray, before) << c.name;
    Node* piece = pieceNode(k);
    EXPECT_EQ(piece->parent(), slot(k)) << c.name;
    EXPECT_EQ(piece->localPosition(), Vec3(0.f));
    EXPECT_EQ(piece->localScale(), Vec3(1.f));
    EXPECT_TRUE(slot(k)->activeSelf());
    EXPECT_EQ(board->_tileGroupShadow, nullptr);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    EXPECT_TRUE(board->trayScroll()->horizontal());
    // A returned tile shows its eManualFill skin and has no material, unlike a tile placed in a
    // plain level, which carries the sweep material.
    for (TileCtrl* t : pieceOfSlot(k)->tiles()) {
        auto* image = t->node()->getComponent<engine::Image>();
        EXPECT_EQ(image->sprite(), t->skin[static_cast<size_t>(TileType::eManualFill)]);
        EXPECT_EQ(image->material(), nullptr);
    }
    for (auto& child : board->playBoard->children())
        EXPECT_EQ(child->getComponent<TileGroupCtrl>(), nullptr) << child->name();
}

// One bad tile is enough to refuse the piece: at (1,3) the first tile lies on a free cell and only
// the second, at (1,4), is past the edge. At (0,1) the first tile would fit and the second meets
// the filled cell.
INSTANTIATE_TEST_SUITE_P(Places, RefusedDrop,
                         ::testing::Values(WrongDrop{"onto_a_filled_cell", 0, 1},
                                           WrongDrop{"onto_no_cell", 0, 2}, WrongDrop{"off_the_top", -1, 0},
                                           WrongDrop{"off_the_left", 0, -1}, WrongDrop{"off_the_right", 1, 3},
                                           WrongDrop{"off_the_bottom", 2, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TestLevel overlapLevel() {
    TestLevel level;
    level.rows = {"111", "111"};
    level.pieces = {{0, 0, "100,100"}, {0, 1, "100,100"}, {0, 0, "110"}};
    return level;
}

TEST_F(DragTest, DropOverTwoPlacedPiecesSendsBothBack) {
    play(overlapLevel());
    size_t left = slotOf("100100"), right = 0, across = slotOf("110");
    // Both upright pieces have the same shape, so slotOf finds only the first of them, and the
    // other is the slot that is neither left nor across.
    for (size_t k = 0; k < 3; ++k)
        if (k != left && k != across)
            right = k;
    ASSERT_TRUE(dropAt(left, 0, 0));
    ASSERT_TRUE(dropAt(right, 0, 1));
    EXPECT_EQ(board->_mapInfoArray, (std::vector<std::vector<int>>{{3, 3, 1}, {3, 3, 1}}));
    ASSERT_TRUE(dropAt(across, 0, 0));
    // An overlapped piece goes back whole: (1,0) and (1,1) are not under the row piece, yet they
    // are free again because the pieces that held them left.
    EXPECT_EQ(board->_mapInfoArray, (std::vector<std::vector<int>>{{3, 3, 1}, {1, 1, 1}}));
    EXPECT_TRUE(inTray(left));
    EXPECT_TRUE(inTray(right));
    EXPECT_FALSE(slot(across)->activeSelf());
    ASSERT_EQ(board->_tileGroupAleadyPutArray.size(), 1u);
    EXPECT_EQ(board->_tileGroupAleadyPutArray[0], pieceNode(across));
}

TEST_F(DragTest, PlacedPieceCanBePickedUpAndPutBackAfterTheGuide) {
    play(overlapLevel());
    size_t left = slotOf("100100"), across = slotOf("110");
    ASSERT_TRUE(dropAt(left, 0, 0));
    ASSERT_TRUE(dropAt(across, 0, 1));
    ASSERT_EQ(board->_tileGroupAleadyPutArray.front(), pieceNode(left));

    // Press on the placed piece and drag it off: its cells are free again while it is held.
    Node* piece = pieceNode(left);
    Vec2 at = screenOf(piece);
    driver->press(at);
    driver->step(2);
    EXPECT_EQ(board->_touchedTileGroup, piece);
    EXPECT_EQ(cell(0, 0), 1);
    EXPECT_EQ(cell(1, 0), 1);
    EXPECT_TRUE(board->trayScroll()->horizontal()); // the tray keeps scrolling
    driver->move(at + Vec2(0.f, 30.f));
    driver->step();
    Vec2 offset = screenOf(piece->child(0)) - engine::Input::pointerPosition();
    Vec2 target = cellScreen(0, 0) - offset;
    dragPointer(target, 3);
    driver->release(target);
    driver->step();
    EXPECT_EQ(cell(0, 0), 3);
    EXPECT_EQ(cell(1, 0), 3);
    // The array is kept in the order of placing, so a piece put back on its own cells moves from
    // the front to the back and is not listed twice.
    ASSERT_EQ(board->_tileGroupAleadyPutArray.size(), 2u);
    EXPECT_EQ(board->_tileGroupAleadyPutArray.back(), piece); // now the latest placed
}

TEST_F(DragTest, PieceFollowingTheGuideIsTheOnlyOneAndOnlyAtItsSolution) {
    useLevels({rowsLevel(3)});
    startGame();
    playLevel(GameStage::eEasy, 0);
    ASSERT_FALSE(GameDataManager::instance().isGuided());
    driver->stepSeconds(0.2f);

    // A refused lift leaves the pointer down, so it has to be released before the next gesture can
    // start.
    EXPECT_FALSE(lift(1)); // not the guide's piece
    driver->release(screenOf(slot(1)));
    driver->step();
    // Cells (1,0) to (1,2) are free, so outside the guide this drop would be accepted. Here the
    // piece goes back and guideIndex stays 0 until the piece lands on its own solution.
    ASSERT_TRUE(dropAt(0, 1, 0)); // fits, but not where the solution puts it
    EXPECT_TRUE(inTray(0));
    EXPECT_EQ(board->guideIndex, 0);
    ASSERT_TRUE(solve(0));
    EXPECT_FALSE(slot(0)->activeSelf());
    EXPECT_EQ(board->guideIndex, 1);
    driver->stepSeconds(0.2f);

    // The placed piece stays where it is until the guide is done.
    Node* placed = pieceNode(0);
    driver->press(screenOf(placed));
    driver->step(2);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    driver->release(screenOf(placed));
    driver->step();
}

TEST_F(DragTest, SidewaysSwipeScrollsTheTrayAndLiftsNothing) {
    TestLevel level;
    for (int r = 0; r < 9; ++r) {
        level.rows.push_back("111");
        level.pieces.push_back({r, 0, "111"});
    }
    play(level);
    Node* content = board->bottomBoardContentTransform;
    float before = content->localPosition().x;
    Vec2 press = screenOf(slot(1));
    driver->press(press);
    driver->step();
    for (int i = 1; i <= 6; ++i) {
        driver->move(press + Vec2(-8.f * static_cast<float>(i), 4.f));
        driver->step();
    }
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    EXPECT_LT(content->localPosition().x, before - 10.f);

    // Turning upwards by 15 units or more lifts the piece under the press position.
    driver->move(press + Vec2(-48.f, 40.f));
    driver->step();
    ASSERT_NE(board->_touchedTileGroup, nullptr);
    TileGroupCtrl* lifted = board->_touchedTileGroup->getComponent<TileGroupCtrl>();
    engine::Rect hit = driver->screenRect(slot(static_cast<size_t>(lifted->bottomIndex)));
    EXPECT_TRUE(hit.contains(press));
    EXPECT_FALSE(board->trayScroll()->horizontal());
    driver->release(press);
    driver->step();
}

TEST_F(DragTest, ShadowMarksTheLandingCellsWhereThePieceFits) {
    play(snapLevel());
    size_t k = slotOf("111");
    TileGroupCtrl* g = pieceOfSlot(k);
    ASSERT_TRUE(lift(k));
    dragPointer(screenOf(slot(k)) + Vec2(0.f, 40.f), 1);
    Vec2 target = pointerFor(k, 1, 0);
    // Off the mark by a third of a cell: the shadow still sits exactly on the cells.
    target += Vec2(20.f, 15.f);
    int frames = 0;
    driver->move(target);
    // The loop gives up after six frames, so a shadow that never appears fails the assertion below
    // instead of hanging the test. The limit lies one above the five frames allowed, so a late
    // shadow is told from a punctual one.
    while (!shadowShown() && frames < 6) {
        driver->step();
        ++frames;
    }
    ASSERT_TRUE(shadowShown());
    EXPECT_LE(frames, 5);
    Node* shadow = board->_tileGroupShadow;
    EXPECT_EQ(shadow->siblingIndex(), board->_tileShadowSiblingIndex);
    for (TileCtrl* t : shadow->getComponent<TileGroupCtrl>()->tiles()) {
        EXPECT_EQ(t->node()->getComponent<engine::Image>()->sprite(),
                  t->skin[static_cast<size_t>(TileType::eShadow)]);
        Vec2 at = screenOf(t->node());
        // t->row counts within the piece, so the anchor's row 1 is added; the anchor's column is 0
        // and leaves t->col as it is.
        Vec2 want = cellScreen(1 + t->row, t->col);
        EXPECT_NEAR(at.x, want.x, 1e-2f);
        EXPECT_NEAR(at.y, want.y, 1e-2f);
    }
    (void)g;
    // Where the piece does not fit the shadow goes away; it comes back where it fits.
    dragPointer(target + Vec2(0.f, 400.f), 5);
    EXPECT_FALSE(shadowShown());
    dragPointer(target, 5);
    EXPECT_TRUE(shadowShown());
    driver->release(target);
    driver->step();
    EXPECT_EQ(board->_tileGroupShadow, nullptr);
    EXPECT_EQ(cell(1, 0), 3);

    // The next drag gets a fresh shadow within five move frames.
    size_t next = slotOf("100");
    ASSERT_TRUE(lift(next));
    dragPointer(screenOf(slot(next)) + Vec2(0.f, 40.f), 1);
    driver->move(pointerFor(next, 0, 0));
    frames = 0;
    while (!shadowShown() && frames < 6) {
        driver->step();
        ++frames;
    }
    EXPECT_LE(frames, 5);
}

TEST_F(DragTest, PictureLevelNeverShowsAShadow) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(2);
    useLevels(levels);
    // Level numbers count from one, so number 2 goes with level index 1. Two rows of three columns
    // need 13 images, since cell (1,2) is image 10 + 2 = 12.
    writePicture(2, 2, 3, 13);
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, 1);
    size_t k = slotWithSolution(0, 0);
    ASSERT_TRUE(lift(k));
    dragPointer(screenOf(slot(k)) + Vec2(0.f, 40.f), 1);
    // A plain level shows its shadow within five move frames, so twelve leave room for a late one
    // to appear.
    dragPointer(pointerFor(k, 0, 0), 12);
    EXPECT_EQ(board->_tileGroupShadow, nullptr);
    driver->release(engine::Input::pointerPosition());
    driver->step();
    EXPECT_EQ(cell(0, 0), 3);
    // Its tiles keep their picture when placed: no skin and no sweep material.
    auto sheet = engine::Resources::loadSheet("GeniusImages/2-1");
    auto tiles = pieceOfSlot(k)->tiles();
    EXPECT_EQ(tiles[0]->node()->getComponent<engine::Image>()->sprite(), sheet[0]);
    EXPECT_EQ(tiles[0]->node()->getComponent<engine::Image>()->material(), nullptr);
}

// A picture piece's tiles show an edge in the tray and in the hand, none on the board, and again
// once the piece is back in the tray; an ordinary piece's skin has its own rim and no edge.
TEST_F(DragTest, PicturePieceTilesShowAnEdgeOffTheBoardOnly) {
    std::vector<TestLevel> levels(2, rowsLevel(1));
    levels[1] = rowsLevel(2);
    useLevels(levels);
    writePicture(2, 2, 3, 13);
    startGame();
    setGuided(true);
    playLevel(GameStage::eEasy, 1);
    auto edgesShown = [&](size_t k) {
        size_t shown = 0, tiles = 0;
        for (TileCtrl* t : pieceOfSlot(k)->tiles()) {
            if (t->isBlank)
                continue;
            ++tiles;
            Node* edge = t->node()->find(TileGroupCtrl::kEdgeName);
            auto* image = edge ? edge->getComponent<engine::Image>() : nullptr;
            shown += image && image->sprite() && edge->activeInHierarchy() && !image->raycastTarget();
        }
        return tiles > 0 && shown == tiles ? 1 : shown == 0 ? 0 : -1;
    };
    for (size_t k = 0; k < board->_tileGroupArray.size(); ++k)
        EXPECT_EQ(edgesShown(k), 1) << "tray slot " << k;
    size_t k = slotWithSolution(0, 0);
    ASSERT_TRUE(lift(k));
    EXPECT_EQ(edgesShown(k), 1) << "held";
    dragPointer(screenOf(slot(k)) + Vec2(0.f, 40.f), 1);
    dragPointer(pointerFor(k, 0, 0), 12);
    driver->release(engine::Input::pointerPosition());
    driver->step();
    ASSERT_EQ(cell(0, 0), 3);
    EXPECT_EQ(edgesShown(k), 0) << "placed";
    // Picked up again and dropped off the board: back in the tray, with its edges.
    const Vec2 on = screenOf(pieceNode(k));
    driver->press(on);
    driver->step(3);
    dragPointer(on + Vec2(0.f, 600.f), 6);
    driver->release(engine::Input::pointerPosition());
    driver->step();
    ASSERT_TRUE(inTray(k));
    EXPECT_EQ(edgesShown(k), 1) << "back in the tray";

    Common::isGeniusLevel = false;
    playLevel(GameStage::eEasy, 0);
    EXPECT_EQ(pieceOfSlot(0)->tiles()[0]->node()->find(TileGroupCtrl::kEdgeName), nullptr);
}

TEST_F(DragTest, PlacedTilesShareTheSweepMaterial) {
    play(snapLevel());
    size_t k = slotOf("111");
    ASSERT_TRUE(dropAt(k, 2, 0));
    for (TileCtrl* t : pieceOfSlot(k)->tiles()) {
        auto* image = t->node()->getComponent<engine::Image>();
        // Compares pointers: the tiles carry the very material that Resources hands out, with no
        // copy for each tile, so a change to it would reach them all.
        EXPECT_EQ(image->material(), t->mat);
        EXPECT_EQ(image->material(), engine::Resources::loadMaterial("materials/LightSweep"));
    }
    EXPECT_FALSE(slot(k)->activeSelf());
    EXPECT_EQ(audio->requestsOf(engine::NullAudioOutput::Request::Kind::Play).back().clip, "sounds/put");
}

// A finger that starts a swipe on a piece moves a unit or two in its first frames, not five at
// once: the tray scrolls wherever the swipe starts, and nothing is lifted.
class TraySwipe : public DragTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TraySwipe, StartedOnAPieceScrollsTheTrayAndLiftsNothing) {
    auto [width, height] = GetParam();
    TestLevel level;
    for (int r = 0; r < 15; ++r) {
        level.rows.push_back("111");
        level.pieces.push_back({r, 0, "111"});
    }
    play(level, width, height);
    const float unit = engine::Screen::scaleFactor();
    Node* content = board->bottomBoardContentTransform;
    const float before = content->localPosition().x;
    ASSERT_TRUE(bringIntoView(1));
    const Vec2 press = screenOf(slot(1));
    driver->press(press);
    driver->step();
    for (int i = 1; i <= 30; ++i) {
        // Each frame goes 1.5 units left with a wobble of 0, 0.3 or 0.6 units in height, which
        // makes 45 units after 30 frames. The steps are multiplied by the screen factor so that
        // both screens see the same finger travel.
        driver->move(press +
                     Vec2(-1.5f * unit * static_cast<float>(i), 0.3f * unit * static_cast<float>(i % 3)));
        driver->step();
        // Checked in every frame, because a piece lifted briefly and dropped again could leave the
        // final state looking right.
        ASSERT_EQ(board->_touchedTileGroup, nullptr) << "lifted after " << i << " frames";
    }
    EXPECT_LT(content->localPosition().x, before - 30.f);
    driver->release(engine::Input::pointerPosition());
    driver->step();
    EXPECT_TRUE(inTray(1));
    EXPECT_TRUE(board->trayScroll()->horizontal());
}

INSTANTIATE_TEST_SUITE_P(Densities, TraySwipe,
                         ::testing::Values(std::pair{750, 1334}, std::pair{1080, 2340}));

TEST_F(DragTest, ATouchThatStartsOnADialogAboveTheBoardLiftsNothing) {
    play(snapLevel());
    // A full-screen dialog backdrop drawn above the game, as the settings dialog's mask is.
    Node* dialog = driver->world().createRoot("Dialog");
    // Anchors from corner to corner with no extra size stretch the dialog over the whole screen,
    // so its image lies over the tray where the press lands.
    dialog->setAnchors({0, 0}, {1, 1});
    dialog->setSizeDelta({0, 0});
    dialog->addComponent<engine::Image>();
    ASSERT_TRUE(bringIntoView(0));
    driver->press(screenOf(slot(0)));
    driver->step();
    dragPointer(screenOf(slot(0)) + Vec2(0.f, 300.f), 6);
    EXPECT_EQ(board->_touchedTileGroup, nullptr);
    driver->release(engine::Input::pointerPosition());
    driver->step();
    EXPECT_TRUE(inTray(0));

    // The step lets the destroyed dialog disappear first. That the same slot then lifts shows that
    // the dialog, and not the place of the press, held the piece back.
    dialog->destroy();
    driver->step();
    EXPECT_TRUE(lift(0)) << "with the dialog gone the same press lifts the piece";
}

} // namespace
} // namespace boardtest
