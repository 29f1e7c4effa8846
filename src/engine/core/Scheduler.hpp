// Scheduler: delayed method calls and routines, each owned by a component.
#pragma once

#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class Scheduler {
public:
    ~Scheduler();

    void invoke(Component* owner, std::string_view method, float seconds);
    void cancelInvokes(const Component* owner);
    void cancelInvoke(const Component* owner, std::string_view method);
    bool isInvoking(const Component* owner, std::string_view method) const;

    void start(Component* owner, Routine routine);
    void stopRoutines(const Component* owner);
    size_t routineCount() const;

    // Frame phases: due delayed calls, then routines waiting for the next frame, seconds or a
    // condition; after drawing, routines waiting for the end of the frame.
    void runInvokes(double now);
    void runRoutines(double now);
    void runEndOfFrame(double now);
    void clear();
    // The game time of the earliest delayed call or routine wait that is due; minus infinity
    // when a routine waits for the next frame or the end of one, infinity when nothing waits on
    // time. A routine waiting for a condition is not counted: what makes it true wakes the
    // main loop (Engine::wake), as a finished HTTP request does.
    double nextDue() const;

private:
    struct Invoke {
        Component* owner;
        Weak<Component> alive;
        std::string method;
        double due;
        long seq;
    };
    struct Running {
        const Component* owner;
        Weak<Component> alive;
        Routine::Handle handle;
        bool dead = false;
        long waitFrame = 0; // frame in which the current wait was set
    };
    void resume(Running& r, double now);
    void sweep();

    std::vector<Invoke> invokes_;
    std::list<Running> routines_;
    long invokeSeq_ = 0;
    int resumeDepth_ = 0;
};

} // namespace engine
