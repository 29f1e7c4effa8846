// Tweens: the static API that game code animates with, built on the tween manager service.
#pragma once

#include "engine/core/Assets.hpp"
#include "engine/core/Types.hpp"
#include "engine/tween/SequenceHandle.hpp"
#include "engine/tween/TweenHandle.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class CanvasGroup;
class Component;
class Graphic;
class Node;

// Every call makes a tween (or a sequence) that starts at once: its start values are read on its
// first update, in this frame's tween phase. Single tweens use the out-quad curve unless told
// otherwise; shakes and punches move linearly through their own path. Each tween follows its
// target and is dropped silently when the target is destroyed. A null target gives an inert
// handle and a log line.
//
//   Tweens::scale(button, 1.1f, 0.7f).setLoops(-1, LoopType::Yoyo).setId("Pulse");
//   Tweens::sequence().append(Tweens::localMove(hand, end, 1.5f)).appendInterval(0.5f)
//       .append(Tweens::localMove(hand, start, 1.5f)).setLoops(-1);
class Tweens {
public:
    Tweens() = delete;

    // --- any value through a getter and a setter ---
    static TweenHandle to(std::function<float()> get, std::function<void(float)> set, float end,
                          float seconds);
    static TweenHandle to(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float seconds);
    static TweenHandle to(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float seconds);
    static TweenHandle to(std::function<Color()> get, std::function<void(Color)> set, Color end,
                          float seconds);

    // --- moves: local position, or world position; the single-axis moves leave the other axes
    // as they are at each update, so they combine with other moves ---
    static TweenHandle localMove(Node* node, Vec3 to, float seconds);
    static TweenHandle localMoveX(Node* node, float x, float seconds);
    static TweenHandle localMoveY(Node* node, float y, float seconds);
    static TweenHandle move(Node* node, Vec3 worldTo, float seconds);
    static TweenHandle moveX(Node* node, float worldX, float seconds);
    static TweenHandle moveY(Node* node, float worldY, float seconds);

    // --- scale (local) ---
    static TweenHandle scale(Node* node, Vec3 to, float seconds);
    static TweenHandle scale(Node* node, float uniform, float seconds);

    // --- rotations, Euler angles in degrees ---
    // The local angles go to exactly these values, as far round as the numbers say (0 to 720
    // spins twice).
    static TweenHandle localRotate(Node* node, Vec3 angles, float seconds);
    // The world angles go to these by the shortest way, at most half a turn per axis.
    static TweenHandle rotate(Node* node, Vec3 worldAngles, float seconds);
    // Adds these angles to the local ones (one full turn: {0, 0, 360}).
    static TweenHandle rotateBy(Node* node, Vec3 added, float seconds);

    // --- colours ---
    static TweenHandle fade(Graphic* graphic, float alpha, float seconds);
    static TweenHandle fade(CanvasGroup* group, float alpha, float seconds);
    static TweenHandle color(Graphic* graphic, Color to, float seconds);
    // A named float of a material, seen by every image that shares the material.
    static TweenHandle materialFloat(const MaterialPtr& material, std::string name, float to, float seconds);

    // --- shakes and punches of the local position, rotation or scale; see ShakeTween. Vibrato
    // is direction changes per second, randomness 0 to 180 degrees. The node returns exactly to
    // where it was when the shake started ---
    static TweenHandle shakePosition(Node* node, float duration, Vec3 strength, float vibrato = 10.f,
                                     float randomness = 90.f, bool snapping = false, bool fadeOut = true);
    static TweenHandle shakeRotation(Node* node, float duration, Vec3 strength, float vibrato = 10.f,
                                     float randomness = 90.f, bool fadeOut = true);
    static TweenHandle shakeScale(Node* node, float duration, Vec3 strength, float vibrato = 10.f,
                                  float randomness = 90.f, bool fadeOut = true);
    static TweenHandle punchPosition(Node* node, Vec3 punch, float duration, float vibrato = 10.f,
                                     float elasticity = 1.f);
    static TweenHandle punchRotation(Node* node, Vec3 punch, float duration, float vibrato = 10.f,
                                     float elasticity = 1.f);
    static TweenHandle punchScale(Node* node, Vec3 punch, float duration, float vibrato = 10.f,
                                  float elasticity = 1.f);

    // --- sequences ---
    static SequenceHandle sequence();

    // --- control of running top-level tweens and sequences; each returns how many it reached ---
    static int kill(std::string_view id, bool complete = false);
    // Tweens on the node itself and on its components (fades of its images, texts and groups).
    static int killTarget(const Node* node, bool complete = false);
    static int killTarget(const Component* component, bool complete = false);
    static int killAll(bool complete = false);
    static int pause(std::string_view id);
    static int play(std::string_view id);
    static int pauseAll();
    static int playAll();

    static bool isTweening(const Node* node);
    static bool isTweening(const Component* component);
    static bool isTweening(std::string_view id);
    // Live top-level tweens and sequences, paused ones included.
    static int activeCount();
};

} // namespace engine
