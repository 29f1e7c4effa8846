// Monkey: random input through the headless driver, plus a player's drags on the board.
#include "Monkey.hpp"

#include "board/GameCtrl.hpp"
#include "board/TileCtrl.hpp"
#include "board/TileGroupCtrl.hpp"
#include "engine/backend/headless/TestDriver.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "progress/Common.hpp"
#include "screens/GameManager.hpp"

using engine::Node;
using engine::Vec2;

namespace {

// The board in play, when there is one the player could drag on.
GameCtrl* boardInPlay() {
    // The manager, its board and the playing state are all tested, because random input can leave
    // the game on any screen.
    GameManager* gm = GameManager::instance();
    GameCtrl* board = gm ? gm->gameCtrl() : nullptr;
    if (!board || Common::gState != GameState::ePlaying || !board->node()->activeInHierarchy())
        return nullptr;
    return board;
}

// The tray piece of a slot: in the slot while it waits, on the board once placed.
TileGroupCtrl* pieceInSlot(Node* slot) {
    Node* group = slot->find("Group");
    return group ? group->getComponent<TileGroupCtrl>() : nullptr;
}

} // namespace

Monkey::Monkey(engine::TestDriver& driver, std::uint32_t seed) : driver_(driver), random_(seed) {}

// The other methods advance the game through here, so counts_.frames agrees with what the driver
// ran.
void Monkey::step(int frames) {
    driver_.step(frames);
    counts_.frames += static_cast<std::uint64_t>(frames);
}

Vec2 Monkey::anywhere() {
    const Vec2 size{static_cast<float>(engine::Screen::width()),
                    static_cast<float>(engine::Screen::height())};
    std::uniform_real_distribution<float> x(0.f, size.x), y(0.f, size.y);
    return {x(random_), y(random_)};
}

// The step between press and release gives the game a frame in which the pointer is down.
void Monkey::tap(Vec2 at) {
    driver_.press(at);
    step(1);
    driver_.release(at);
    step(1);
    ++counts_.taps;
}

void Monkey::drag(Vec2 from, Vec2 to, int frames) {
    driver_.press(from);
    step(1);
    // Counting from 1 to frames makes the last move land exactly on the target: with 4 frames the
    // pointer stands at 1/4, 2/4, 3/4 and 4/4 of the way.
    for (int i = 1; i <= frames; ++i) {
        driver_.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        step(1);
    }
    driver_.release(to);
    step(1);
    ++counts_.drags;
}

void Monkey::back() {
    // Two presses within two seconds end the game; the monkey plays on instead.
    const float now = static_cast<float>(engine::Time::time());
    // The gap of 2.5 seconds leaves a margin over the two-second rule. lastBack_ starts at -10, so
    // a first press at time 0 passes.
    if (now - lastBack_ < 2.5f)
        return;
    lastBack_ = now;
    driver_.back();
    step(1);
    ++counts_.backs;
}

Vec2 Monkey::cellCentre(GameCtrl& board, int row, int col) {
    // Read from a board tile on screen, or from the picture that covers every cell.
    for (auto& child : board.playBoard->children())
        if (auto* t = child->getComponent<TileCtrl>()) {
            // One tile with a known row and column is enough to work out any cell. From a 50 by 50
            // tile at row 2, column 3 centred on (100, 200), the cell at row 3, column 5 is at
            // (200, 150): rows grow downwards while screen y grows upwards.
            const engine::Rect r = driver_.screenRect(t->node());
            const Vec2 c = r.center();
            return {c.x + static_cast<float>(col - t->col) * r.width,
                    c.y - static_cast<float>(row - t->row) * r.height};
        }
    const engine::Rect picture = driver_.screenRect(board.playBoard);
    const size_t rows = board._mapInfoArray.size();
    const size_t cols = rows ? board._mapInfoArray[0].size() : 1;
    const float w = picture.width / static_cast<float>(cols),
                h = picture.height / static_cast<float>(rows ? rows : 1);
    // The half steps aim at the middle of the cell, and rows are measured down from the top edge
    // of the picture.
    return {picture.x + (static_cast<float>(col) + 0.5f) * w,
            picture.y + picture.height - (static_cast<float>(row) + 0.5f) * h};
}

bool Monkey::swipeTray(GameCtrl& board) {
    Node* viewport =
        board.bottomBoardContentTransform ? board.bottomBoardContentTransform->parent() : nullptr;
    if (!viewport)
        return false;
    const engine::Rect view = driver_.screenRect(viewport);
    // The swipe is centred on the viewport and covers 60 percent of its width. In a view 1000
    // wide, a swipe to the right runs from 200 to 800.
    const float dx = (random_() % 2 ? 0.6f : -0.6f) * view.width;
    const Vec2 from{view.x + view.width * 0.5f - dx * 0.5f, view.y + view.height * 0.5f};
    drag(from, from + Vec2(dx, 0.f), 8);
    step(30);
    return true;
}

bool Monkey::placePiece() {
    GameCtrl* found = boardInPlay();
    if (!found || !found->bottomBoardContentTransform)
        return false;
    Node* viewport = found->bottomBoardContentTransform->parent();
    const engine::Rect view = driver_.screenRect(viewport);
    for (Node* slot : found->_tileGroupArray) {
        TileGroupCtrl* candidate = pieceInSlot(slot);
        if (!candidate || !slot->activeSelf())
            continue;
        const engine::Rect s = driver_.screenRect(slot);
        if (s.x < view.x || s.x + s.width > view.x + view.width)
            continue;
        // Frames stepped from here on may win the level, leave the board or build the next one:
        // the board and the piece are looked at again after every step, never through a pointer
        // taken before it.
        const engine::Weak<GameCtrl> board(found);
        const engine::Weak<TileGroupCtrl> piece(candidate);
        const auto inPlay = [&] { return piece && board && boardInPlay() == board.get(); };
        const Vec2 lift = s.center();
        driver_.press(lift);
        step(1);
        // A press that holds still on the tray lifts its piece after a moment.
        for (int i = 0; i < 30 && inPlay() && !board->_touchedTileGroup; ++i)
            step(1);
        if (!inPlay() || board->_touchedTileGroup != piece->node()) {
            driver_.release(lift);
            step(1);
            return false;
        }
        driver_.move(lift + Vec2(0.f, 30.f));
        step(1);
        if (!inPlay()) {
            driver_.release(engine::Input::pointerPosition());
            step(1);
            return false;
        }
        Vec2 target = lift;
        for (TileCtrl* t : piece->tiles()) {
            if (t->isBlank)
                continue;
            const Vec2 offset = driver_.screenPosition(t->node()) - engine::Input::pointerPosition();
            target = cellCentre(*board.get(), piece->resultRow + t->row, piece->resultCol + t->col) - offset;
            break;
        }
        const Vec2 from = engine::Input::pointerPosition();
        for (int i = 1; i <= 4; ++i) {
            driver_.move(from + (target - from) * (static_cast<float>(i) / 4.f));
            step(1);
        }
        driver_.release(target);
        step(3);
        ++counts_.piecesPlaced;
        return true;
    }
    return swipeTray(*found);
}

void Monkey::act() {
    ++counts_.actions;
    // Rolls 0 to 44 try a piece and fall through to a tap when that fails, 45 to 74 tap, 75 to 91
    // drag and 92 to 99 press back.
    const unsigned roll = random_() % 100;
    if (roll < 45) {
        // On the board most moves are a player's: that is what wins levels and opens new ones.
        if (placePiece()) {
            step(8);
            return;
        }
    }
    if (roll < 75)
        tap(anywhere());
    else if (roll < 92)
        drag(anywhere(), anywhere(), 2 + static_cast<int>(random_() % 12));
    else
        back();
    step(1 + static_cast<int>(random_() % 40));
}
