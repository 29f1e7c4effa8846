// DOUtils: ready-made animations with fixed constants, so that views animate alike. Each recipe
// builds its tweens on the node it is given and starts them at once; none keeps a reference.
#pragma once

#include "engine/core/Types.hpp"

#include <string>

namespace engine {
class Node;
}

class DOUtils {
public:
    DOUtils() = delete;

    // One full turn about z added to the current rotation, while shrinking to nothing.
    static void ItemDisappear(engine::Node* Cur, float time);
    static void DOLocalMove(engine::Node* Cur, engine::Vec3 pos, float time);
    static void DOMove(engine::Node* Cur, engine::Vec3 pos, float time);
    // A sideways shake of 6 units, 5 direction changes a second; the node ends where it began.
    static void DOShakePosition(engine::Node* Cur, float time);
    // With isBg: a pop-in from 0.65 to 1 (out-back); without: a shrink to 0.
    static void DOScale(engine::Node* CurrentObject, float ScaleTime, bool isBg);
    // Up to 1.05 and back down to baseScale (in-out-cubic both ways).
    static void DOScaleSnake(engine::Node* CurrentObject, engine::Vec3 baseScale, float ScaleTime);
    // The text fades in from transparent white, then out while rising to local y 2.
    static void DOTextFade(engine::Node* obj, float FadeTime);
    static void DOSpriteFade(engine::Node* obj, float FadeTime);
    // In, 0.3 s held, out.
    static void DOImageFade(engine::Node* obj, float FadeTime);
    // The group alpha in, 1 s held, out.
    static void DOGroupFade(engine::Node* obj, float FadeTime);
    // Breathes 0.2 above the current scale and back, forever, under the identifier "Breath".
    static void DOBreath(engine::Node* obj);
    // Back and forth to `To` and back, forever (until the node goes).
    static void DOPatrol(engine::Node* obj, engine::Vec3 To);
    // To the world angles `To` the shortest way.
    static void DORot(engine::Node* obj, engine::Vec3 To, float time);
    // Stops, where they are, every tween whose identifier is `name`.
    static void DOKill(const std::string& name);
    // World x (or y) to the value given, not by it.
    static void DOMoveX(engine::Node* Cur, float Xadd, float time);
    static void DOMoveY(engine::Node* Cur, float Yadd, float time);

    static constexpr const char* kBreathId = "Breath";
};
