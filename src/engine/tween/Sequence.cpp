// Sequence: layout of the timeline and the walk of each pass.
#include "engine/tween/Sequence.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Turns negative, infinite and NaN times into 0, so they cannot spoil the sums in layout().
float timeOrZero(float t) {
    return std::isfinite(t) ? std::max(t, 0.f) : 0.f;
}

} // namespace

Sequence::Sequence() = default;

Sequence::~Sequence() = default;

// True means refused; a dead sequence refuses too. Items cannot be taken after the start because
// startup() has used up the placement list and sorted the items.
bool Sequence::refuseIfStarted(const char* what) const {
    if (!started_ && alive())
        return false;
    Log::warning(std::string("A sequence that has started takes no more items (") + what + ")");
    return true;
}

// items_ holds what plays and ops_ how it was placed, linked by index. The items must therefore
// stay in insertion order until startup() has laid them out.
bool Sequence::add(Place place, float at, Item item) {
    if (item.tween)
        item.tween->parent_ = this;
    items_.push_back(std::move(item));
    ops_.push_back({place, at, static_cast<int>(items_.size()) - 1});
    return true;
}

// The tween is taken by value, so a refused one is destroyed on return. A null tween is refused
// without a warning.
bool Sequence::append(std::unique_ptr<Tween> tween) {
    if (!tween || refuseIfStarted("append"))
        return false;
    return add(Place::Append, 0.f, Item{std::move(tween), {}, false});
}

bool Sequence::join(std::unique_ptr<Tween> tween) {
    if (!tween || refuseIfStarted("join"))
        return false;
    return add(Place::Join, 0.f, Item{std::move(tween), {}, false});
}

bool Sequence::insert(float at, std::unique_ptr<Tween> tween) {
    if (!tween || refuseIfStarted("insert"))
        return false;
    return add(Place::Insert, timeOrZero(at), Item{std::move(tween), {}, false});
}

bool Sequence::appendInterval(float seconds) {
    if (refuseIfStarted("appendInterval"))
        return false;
    ops_.push_back({Place::Interval, timeOrZero(seconds), -1});
    return true;
}

bool Sequence::prependInterval(float seconds) {
    if (refuseIfStarted("prependInterval"))
        return false;
    ops_.push_back({Place::PrependInterval, timeOrZero(seconds), -1});
    return true;
}

bool Sequence::appendCallback(TweenCallback fn) {
    if (refuseIfStarted("appendCallback"))
        return false;
    return add(Place::Append, 0.f, Item{nullptr, std::move(fn), true});
}

bool Sequence::insertCallback(float at, TweenCallback fn) {
    if (refuseIfStarted("insertCallback"))
        return false;
    return add(Place::Insert, timeOrZero(at), Item{nullptr, std::move(fn), true});
}

// Replays the placements with two cursors, `end` and `last`. Appending 2 s, joining 3 s and
// appending 1 s gives slots 0, 0 and 3 and a total of 4.
float Sequence::layout(std::vector<float>& slots) const {
    slots.assign(items_.size(), 0.f);
    float end = 0.f;
    float last = 0.f; // where the previously added item was placed
    for (const Op& op : ops_) {
        float length = 0.f;
        if (op.item >= 0 && items_[op.item].tween) {
            const Tween& t = *items_[op.item].tween;
            // A child's delay takes up room on the timeline, but the slot marks where the delay
            // begins; startup() adds it to get the real start.
            length = t.delay() + static_cast<float>(t.fullDuration());
        }
        switch (op.place) {
        case Place::Append:
            last = end;
            break;
        case Place::Join:
            break;
        case Place::Insert:
            last = op.at;
            break;
        case Place::Interval:
            // A join right after an interval starts together with the gap, not after it. Intervals
            // have no item, so they must skip the slot assignment below.
            last = end;
            end += op.at;
            continue;
        case Place::PrependInterval:
            // Slots of items not placed yet are shifted too, which does no harm: they are
            // overwritten when their turn comes.
            for (float& s : slots)
                s += op.at;
            last += op.at;
            end += op.at;
            continue;
        }
        slots[op.item] = last;
        // A joined or inserted item may finish before the current end, which must not move back.
        end = std::max(end, last + length);
    }
    return end;
}

// Before the start the length is worked out anew on each call; afterwards ops_ is empty, so only
// the stored length is right.
float Sequence::loopDuration() const {
    if (started_)
        return length_;
    std::vector<float> slots;
    return layout(slots);
}

void Sequence::startup() {
    for (const Item& item : items_)
        if (item.tween && item.tween->loops() < 0)
            Log::warning("An endless tween inside a sequence plays once");
    std::vector<float> slots;
    length_ = layout(slots);
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        // With the delay folded in, pass time minus `start` is the child's own position: slot 3
        // with a delay of 0.5 starts at 3.5.
        item.start = slots[i] + (item.tween ? item.tween->delay() : 0.f);
        item.length = item.tween ? item.tween->fullDuration() : 0.0;
    }
    // The indices in ops_ would point at the wrong items after the sort. The sort is stable, so
    // items with equal starts play in the order they were added.
    ops_.clear();
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
}

void Sequence::gotoPosition(double to, bool quiet) {
    (void)quiet; // sequences are never children, so they are never rewound
    if (!started_) {
        started_ = true;
        startup();
        fire(onStart_);
        if (stopRequested())
            return;
    } else {
        if (interrupted_) {
            // Copied and cleared before resuming, because walk() may store a new interruption of
            // its own.
            Walk rest = *interrupted_;
            interrupted_.reset();
            walk(rest);
            if (stopRequested())
                return;
        }
        if (to <= position_)
            return;
    }

    const double length = length_;
    const int loops = effectiveLoops();
    to = std::min(to, fullDuration());
    bool finished = false;
    // One turn per pass touched. With length 2 and 3 loops, a step from 1 to 5 finishes pass 0,
    // plays all of pass 1 and stops at 1 in pass 2.
    for (;;) {
        double uTo = std::clamp(to - pass_ * length, 0.0, length);
        runPass(uTo);
        if (stopRequested()) {
            position_ = pass_ * length + u_; // where a kill with completion carries on from
            return;
        }
        if (uTo < length)
            break;
        if (loops >= 0 && pass_ + 1 >= loops) {
            finished = true;
            break;
        }
        // The pass is over; the next one begins at once if the step reaches past the boundary.
        ++pass_;
        u_ = 0.0;
        // Lets the next walk include items lying exactly on its starting edge, which otherwise
        // count as already played.
        fresh_ = true;
        needRewind_ = loopType_ == LoopType::Restart;
        ++loopsDone_;
        fire(onStepComplete_);
        if (stopRequested()) {
            position_ = pass_ * length;
            return;
        }
        // A step that ends exactly on the boundary leaves the finished pass showing; the rewind
        // waits for the next step.
        if (to <= pass_ * length)
            break;
    }
    position_ = to;

    fire(onUpdate_);
    if (!finished || stopRequested())
        return;
    // The last loop is counted here, after the update callback; earlier ones were counted inside
    // the loop above.
    ++loopsDone_;
    fire(onStepComplete_);
    if (stopRequested())
        return;
    completed_ = true;
    fire(onComplete_);
}

// Advances the current pass to `uTo` and translates its progress into timeline positions. On a
// backward pass of length 4, going from 1 to 3 means walking the timeline from 3 down to 1.
void Sequence::runPass(double uTo) {
    const double length = length_;
    const bool forward = !(loopType_ == LoopType::Yoyo && (pass_ & 1));
    if (needRewind_) {
        needRewind_ = false;
        // Goes backwards so that where several children animate the same value, the earliest is
        // restored last and its start value stands. Children that never started have nothing to
        // restore.
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            Tween* child = it->tween.get();
            if (!child || !child->started_)
                continue;
            if (child->targetGone()) {
                dropSilently();
                return;
            }
            child->gotoPosition(0.0, true);
        }
    }
    Walk w;
    w.forward = forward;
    w.fresh = fresh_;
    w.from = forward ? u_ : length - u_;
    w.to = forward ? uTo : length - uTo;
    w.next = forward ? 0 : items_.size();
    fresh_ = false;
    // Recorded before walking, since gotoPosition() reads u_ when a callback cuts the walk short.
    u_ = uTo;
    walk(w);
}

void Sequence::walk(Walk w) {
    for (;;) {
        if (w.forward ? w.next >= items_.size() : w.next == 0)
            return;
        if (stopRequested()) {
            // Cut short by a kill: a kill with completion finishes this walk first.
            if (alive())
                interrupted_ = w;
            return;
        }
        // `next` moves past the item before it plays, so a resumed walk does not fire the same
        // callback twice.
        Item& item = items_[w.forward ? w.next++ : --w.next];
        if (item.isCallback) {
            double c = item.start;
            // The starting edge is left out and the final one included, so adjoining steps fire a
            // callback once: at 1.0 it belongs to the step from 0 to 1, not to the one from 1 to
            // 2. A fresh pass includes both edges.
            bool covered = w.forward ? ((w.fresh ? c >= w.from : c > w.from) && c <= w.to)
                                     : ((w.fresh ? c <= w.from : c < w.from) && c >= w.to);
            if (covered)
                fire(item.callback);
            continue;
        }
        Tween* child = item.tween.get();
        if (!child->started_ && w.to < item.start)
            continue; // not reached yet: its start values are read when it is
        // A step beyond the child lands on its end: start 3, length 2 and `to` 6 give 2. Walking
        // back past its start gives 0.
        double target = std::clamp(w.to - item.start, 0.0, item.length);
        // Going to the same position again would make the child report another update.
        if (child->started_ && target == child->position_)
            continue;
        // One lost target drops the whole sequence, not just this child.
        if (child->targetGone()) {
            dropSilently();
            return;
        }
        child->gotoPosition(target, false);
    }
}

// The sequence dies first, then each child tween with the same `notify`.
void Sequence::die(bool notify) {
    if (!alive())
        return;
    Tween::die(notify);
    for (Item& item : items_)
        if (item.tween)
            item.tween->die(notify);
}

} // namespace engine
