// TweenManager: the service that owns every running tween and advances them once per frame.
#pragma once

#include "engine/core/Engine.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class Tween;

// Advances in the frame's tween phase, in the order the tweens were made (so that of two tweens
// on one property the later one wins). Tweens made during the step join from the next frame;
// killed tweens are skipped at once and freed at the end of a step, so callbacks may kill or make
// tweens freely. Game code uses the static API in Tweens rather than this class.
class TweenManager : public Service {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Takes a new top-level tween and returns it.
    Tween& add(std::unique_ptr<Tween> tween);
    // Hands over a top-level tween that has not run yet, for a sequence to own; null (and a log
    // line) when the tween is not one.
    std::unique_ptr<Tween> adopt(Tween& tween);

    // One frame: called from the tween phase with the frame time.
    void step(float deltaSeconds);

    // Each returns how many top-level tweens it reached.
    int kill(std::string_view id, bool complete = false);
    int killTarget(const void* target, bool complete = false);
    int killAll(bool complete = false);
    int pause(std::string_view id);
    int play(std::string_view id);
    int pauseAll();
    int playAll();

    // Live top-level tweens (playing or paused) on a target or its node, or with an id.
    bool isTweening(const void* target) const;
    bool isTweening(std::string_view id) const;
    int activeCount() const;
    // A tween that is not paused plays on in the next frame.
    bool wantsFrame() const override;

private:
    template <class Pred, class Action> int forEachLive(Pred pred, Action action);
    void compact();

    Engine& engine_;
    int hook_ = 0;
    std::vector<std::unique_ptr<Tween>> tweens_;
    bool stepping_ = false;
};

} // namespace engine
