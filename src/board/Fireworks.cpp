// Fireworks: per-frame bursts of the child sparks, worked out from their age.
#include "board/Fireworks.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/Graphic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The warm piece colour, hint gold, the tray's teal and white.
const std::array<engine::Color, 4> kColors = {
    engine::Color::rgba8(255, 150, 96), engine::Color::rgba8(255, 214, 102),
    engine::Color::rgba8(120, 214, 200), engine::Color::rgba8(255, 255, 255)};

} // namespace

void Fireworks::fields(engine::FieldVisitor& v) {
    v.field("burstSeconds", burstSeconds);
    v.field("restSeconds", restSeconds);
    v.field("maxScale", maxScale);
    v.field("area", area);
}

// Keeps one Spark for each child, matched by index. update() calls this again when the number of
// children changes, which starts every spark afresh.
void Fireworks::onEnable() {
    sparks_.assign(node()->childCount(), Spark{});
    for (size_t i = 0; i < sparks_.size(); ++i)
        relaunch(i, true);
}

void Fireworks::relaunch(size_t index, bool first) {
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // A negative age is the wait still to go: with burstSeconds at 1.2 and a draw of 0.5 the spark
    // starts at -0.6 and bursts 0.6 seconds later. Later rounds draw from restSeconds instead.
    Spark& s = sparks_[index];
    // The first round starts staggered so the sparks do not all pop at once.
    s.age = -(first ? unit(random_) * burstSeconds : unit(random_) * restSeconds);
    s.scale = maxScale * (0.55f + 0.45f * unit(random_));
    engine::Node* spark = node()->child(index);
    spark->setLocalPosition(
        engine::Vec3((unit(random_) - 0.5f) * area.x, (unit(random_) - 0.5f) * area.y, 0.f));
    // Zero size, and zero alpha below, keep the spark unseen during its wait.
    spark->setLocalScale(engine::Vec3(0.f, 0.f, 1.f));
    if (auto* g = spark->getComponent<engine::Graphic>()) {
        engine::Color c = kColors[static_cast<size_t>(random_() % kColors.size())];
        c.a = 0.f;
        g->setColor(c);
    }
}

void Fireworks::update() {
    if (sparks_.size() != node()->childCount())
        onEnable();
    const float dt = engine::Time::deltaTime();
    float nextLaunch = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < sparks_.size(); ++i) {
        Spark& s = sparks_[i];
        s.age += dt;
        if (s.age < 0.f) {
            nextLaunch = std::min(nextLaunch, -s.age);
            continue;
        }
        if (s.age >= burstSeconds) {
            relaunch(i, false);
            continue;
        }
        // Age is at least 0 and below burstSeconds here, so t runs from 0 up to but not including
        // 1, and a burstSeconds of 0 never reaches the division.
        const float t = s.age / burstSeconds;
        // Grows fast, then slows, while the fade does the reverse: halfway, at t = 0.5, the spark
        // has 0.75 of its size, a turn of 45 degrees and an alpha of 0.75; at t = 0.9 the alpha is
        // down to 0.19.
        const float grow = 1.f - (1.f - t) * (1.f - t);
        engine::Node* spark = node()->child(i);
        spark->setLocalScale(engine::Vec3(s.scale * grow, s.scale * grow, 1.f));
        spark->setLocalEulerAngles(engine::Vec3(0.f, 0.f, 90.f * t));
        if (auto* g = spark->getComponent<engine::Graphic>()) {
            engine::Color c = g->color();
            c.a = std::clamp(1.f - t * t, 0.f, 1.f);
            g->setColor(c);
        }
    }
    // While every spark rests nothing on screen changes, and a still screen sleeps.
    if (std::isfinite(nextLaunch))
        engine::Engine::get().requestFrameIn(nextLaunch);
}
