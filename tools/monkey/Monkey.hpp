// Monkey: a random player for long runs. It taps and drags anywhere, presses back now and then,
// and on the board drags pieces to their solution cells, so that it keeps winning levels and
// moving through every screen the game has.
#pragma once

#include "engine/core/Types.hpp"

#include <cstdint>
#include <memory>
#include <random>

namespace engine {
class TestDriver;
}
class GameCtrl;

struct MonkeyCounts {
    std::uint64_t actions = 0;
    std::uint64_t taps = 0;
    std::uint64_t drags = 0;
    std::uint64_t backs = 0;
    std::uint64_t piecesPlaced = 0;
    std::uint64_t frames = 0;
};

class Monkey {
public:
    Monkey(engine::TestDriver& driver, std::uint32_t seed);

    // One random action and the frames after it.
    void act();
    const MonkeyCounts& counts() const { return counts_; }

private:
    engine::Vec2 anywhere();
    void tap(engine::Vec2 at);
    void drag(engine::Vec2 from, engine::Vec2 to, int frames);
    void back();
    // Drags one piece of the tray home; false when there is no board in play or no piece in view.
    bool placePiece();
    bool swipeTray(GameCtrl& board);
    engine::Vec2 cellCentre(GameCtrl& board, int row, int col);
    void step(int frames);

    engine::TestDriver& driver_;
    std::mt19937 random_;
    MonkeyCounts counts_;
    float lastBack_ = -10.f;
};
