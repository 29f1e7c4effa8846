// Sequence: a timeline of tweens and callbacks placed at explicit start times.
#pragma once

#include "engine/tween/Tween.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// Items are placed as they are added: append puts an item at the current end, join at the start
// of the item added just before it, insert at a given time; intervals move the end, a prepended
// interval pushes everything later. A tween's own delay shifts it within its slot. The length of
// one loop is the latest end. The layout is worked out when the sequence first runs, so settings
// changed on a child after it was added still count; items added after that are refused.
//
// Playing, every pass walks the items in time order (backwards on the return pass of a Yoyo
// loop). Each callback fires exactly once per pass, also one placed exactly at the start or the
// end of the timeline and also when one long step jumps over several items or passes. A Restart
// loop rewinds the children to their start values (read when each was first reached) before the
// next pass. When a child's target is gone, the whole sequence is dropped silently.
class Sequence final : public Tween {
public:
    Sequence();
    ~Sequence() override;

    // Each returns false (and logs why) when the sequence has already started.
    bool append(std::unique_ptr<Tween> tween);
    bool join(std::unique_ptr<Tween> tween);
    bool insert(float at, std::unique_ptr<Tween> tween);
    bool appendInterval(float seconds);
    bool prependInterval(float seconds);
    bool appendCallback(TweenCallback fn);
    bool insertCallback(float at, TweenCallback fn);

    float loopDuration() const override;
    size_t itemCount() const { return items_.size(); }

protected:
    void startup() override;
    void gotoPosition(double to, bool quiet) override;
    void die(bool notify) override;

private:
    enum class Place { Append, Join, Insert, Interval, PrependInterval };
    struct Item {
        std::unique_ptr<Tween> tween; // null for callbacks and intervals
        TweenCallback callback;
        bool isCallback = false;
        float start = 0.f; // where the tween's clock is at zero (its delay included)
        double length = 0; // the tween's full length
    };
    struct Op {
        Place place;
        float at; // the time for Insert, the length for intervals
        int item; // index into items_, -1 for intervals
    };

    bool add(Place place, float at, Item item);
    bool refuseIfStarted(const char* what) const;
    // Places every item (the start of its slot into `slots`); returns the length of one loop.
    float layout(std::vector<float>& slots) const;
    // One walk over the items between two points of a pass, resumable where a kill cut it.
    struct Walk {
        bool forward = true;
        bool fresh = false; // the first walk of its pass: an item exactly at `from` counts
        double from = 0.0;
        double to = 0.0;
        size_t next = 0; // the item to visit next (forward), or one past it (backward)
    };
    void runPass(double uTo);
    void walk(Walk w);

    std::vector<Item> items_;
    std::vector<Op> ops_;
    float length_ = 0.f;

    // The pass being played, how far into it (u runs from 0 to the length in either direction),
    // whether it has covered any time yet, and whether the children still need rewinding.
    long long pass_ = 0;
    double u_ = 0.0;
    bool fresh_ = true;
    bool needRewind_ = false;
    std::optional<Walk> interrupted_;
};

} // namespace engine
