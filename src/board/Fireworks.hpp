// Fireworks: the win's bursts of light over the board. While its node is shown, each child spark
// pops up at a random spot, grows and fades out, rests a moment and goes again elsewhere.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

#include <cstdint>
#include <random>
#include <vector>

class Fireworks : public engine::ComponentOf<Fireworks> {
public:
    static constexpr const char* kClassName = "Fireworks";

    float burstSeconds = 0.8f; // one spark's grow-and-fade
    float restSeconds = 0.35f; // longest pause before it goes again
    float maxScale = 1.6f;
    engine::Vec2 area{560.f, 520.f}; // where sparks appear, centred on this node

    void fields(engine::FieldVisitor& v) override;
    void onEnable() override;
    void update() override;

private:
    struct Spark {
        float age = 0.f;   // seconds into the current burst, negative while resting
        float scale = 1.f; // this burst's size
    };
    void relaunch(size_t index, bool first);

    std::vector<Spark> sparks_;
    // A cosmetic random source of its own, so the show leaves the game's draws alone.
    std::minstd_rand random_{20240611u};
};
