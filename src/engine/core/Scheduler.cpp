// Scheduler: delayed calls by method name and routines, both owned by components.
#include "engine/core/Scheduler.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// Keeps two queues on behalf of components: delayed calls held by method name, and suspended
// routines whose coroutine frames the scheduler owns. Each frame phase first collects the entries
// that are due and then runs them, so work queued meanwhile does not join the same pass. Entries
// hold a raw owner pointer for matching and a weak handle that is checked before the owner is
// used. Stopped or finished routines are only marked dead; sweep later destroys their frames, once
// no routine is executing.
constexpr double kEpsilon = 1e-6;
}

Scheduler::~Scheduler() {
    clear();
}

// A negative delay counts as zero. The sequence number identifies the entry later, even when
// several calls share an owner, method and due time.
void Scheduler::invoke(Component* owner, std::string_view method, float seconds) {
    double now = Engine::exists() ? Engine::get().time() : 0.0;
    invokes_.push_back(
        {owner, Weak<Component>(owner), std::string(method), now + std::max(0.f, seconds), ++invokeSeq_});
}

void Scheduler::cancelInvokes(const Component* owner) {
    std::erase_if(invokes_, [owner](const Invoke& i) { return i.owner == owner; });
}

void Scheduler::cancelInvoke(const Component* owner, std::string_view method) {
    std::erase_if(invokes_, [&](const Invoke& i) { return i.owner == owner && i.method == method; });
}

bool Scheduler::isInvoking(const Component* owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Invoke& i) { return i.owner == owner && i.method == method; });
}

void Scheduler::runInvokes(double now) {
    // Only calls due at the start of this phase run now; a call made from one of them with no
    // delay waits for the next frame.
    std::vector<std::pair<double, long>> due;
    for (auto& i : invokes_)
        if (i.due <= now + kEpsilon)
            due.emplace_back(i.due, i.seq);
    // Pairs sort by due time, then by sequence number, so calls due at the same moment run in the
    // order they were queued.
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        // Looked up again by number because an earlier call may have added or removed entries,
        // which invalidates iterators into the vector.
        auto it =
            std::find_if(invokes_.begin(), invokes_.end(), [seq = seq](auto& i) { return i.seq == seq; });
        if (it == invokes_.end())
            continue; // cancelled by an earlier call
        // The entry leaves the queue before the call, so the method can queue itself again and
        // isInvoking no longer counts this one.
        Invoke call = std::move(*it);
        invokes_.erase(it);
        if (Component* c = call.alive.get())
            c->call(call.method);
    }
}

// Runs the routine at once up to its first wait, so one that never waits is finished and swept
// before this returns, unless another routine is executing.
void Scheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h)
        return;
    routines_.push_back({owner, Weak<Component>(owner), h});
    Running& r = routines_.back();
    resume(r, Engine::exists() ? Engine::get().time() : 0.0);
    sweep();
}

void Scheduler::stopRoutines(const Component* owner) {
    // Marking instead of erasing lets a routine stop its own component's routines while it is
    // still executing.
    for (auto& r : routines_)
        if (r.owner == owner)
            r.dead = true;
    sweep();
}

size_t Scheduler::routineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.dead; }));
}

void Scheduler::resume(Running& r, double now) {
    if (r.dead || r.handle.done())
        return;
    ++resumeDepth_;
    r.handle.resume();
    --resumeDepth_;
    auto& promise = r.handle.promise();
    // The promise stored whatever the routine threw; it is logged here and ends that routine
    // alone, without reaching the frame loop.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::error("Routine failed with an unknown exception");
        }
        promise.error = nullptr;
        r.dead = true;
        return;
    }
    if (r.handle.done()) {
        r.dead = true;
        return;
    }
    // Stamp the wait: relative seconds become a time, and the frame it was set in is kept so
    // that a wait for the next frame never resumes in the frame that set it.
    RoutineWait& w = promise.wait;
    // For example, seconds(0.5f) awaited at game time 12.0 arrives as 0.5 and becomes 12.5.
    if (w.kind == RoutineWait::Kind::Seconds)
        w.resumeAt += now;
    r.waitFrame = Engine::exists() ? Engine::get().frameCount() : 0;
    if (Engine::exists())
        Engine::get().markDirty();
}

void Scheduler::runRoutines(double now) {
    long frame = Engine::exists() ? Engine::get().frameCount() : 0;
    std::vector<Running*> ready;
    for (auto& r : routines_) {
        if (r.dead)
            continue;
        RoutineWait& w = r.handle.promise().wait;
        // Tested for NextFrame alone: a time or condition wait set earlier in this frame can
        // already resume in this phase.
        bool setThisFrame = r.waitFrame >= frame;
        switch (w.kind) {
        case RoutineWait::Kind::NextFrame:
            if (!setThisFrame)
                ready.push_back(&r);
            break;
        case RoutineWait::Kind::Seconds:
            if (w.resumeAt <= now + kEpsilon)
                ready.push_back(&r);
            break;
        case RoutineWait::Kind::Until:
            if (!w.condition || w.condition())
                ready.push_back(&r);
            break;
        default:
            break;
        }
    }
    // The pointers stay valid while resumed routines start or stop others: list entries do not
    // move, and sweep erases nothing during a resume. The dead flag is tested again because an
    // earlier routine may have stopped this one.
    for (Running* r : ready)
        if (!r->dead && r->alive.get())
            resume(*r, now);
        else
            r->dead = true;
    sweep();
}

void Scheduler::runEndOfFrame(double now) {
    // Collected before resuming, so a routine that awaits endOfFrame again in a loop runs once per
    // call.
    std::vector<Running*> ready;
    for (auto& r : routines_)
        if (!r.dead && r.handle.promise().wait.kind == RoutineWait::Kind::EndOfFrame)
            ready.push_back(&r);
    for (Running* r : ready)
        if (!r->dead && r->alive.get())
            resume(*r, now);
        else
            r->dead = true;
    sweep();
}

double Scheduler::nextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& i : invokes_)
        due = std::min(due, i.due);
    for (const auto& r : routines_) {
        if (r.dead)
            continue;
        const RoutineWait& w = r.handle.promise().wait;
        // Minus infinity lies before every possible time, so no other entry can lower the result
        // and the search ends here.
        if (w.kind == RoutineWait::Kind::NextFrame || w.kind == RoutineWait::Kind::EndOfFrame)
            return -std::numeric_limits<double>::infinity();
        if (w.kind == RoutineWait::Kind::Seconds)
            due = std::min(due, w.resumeAt);
    }
    return due;
}

void Scheduler::sweep() {
    if (resumeDepth_ > 0)
        return; // a routine is running; its frame must stay alive until it yields
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->dead) {
            // The handle was released from its Routine in start, so this is where the coroutine
            // frame and its locals are freed.
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::clear() {
    invokes_.clear();
    // sweep frees only dead entries, so all are marked first.
    for (auto& r : routines_)
        r.dead = true;
    int depth = resumeDepth_;
    resumeDepth_ = 0;
    sweep();
    resumeDepth_ = depth;
}

} // namespace engine
