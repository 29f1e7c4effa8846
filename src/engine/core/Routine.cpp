// Routine waits.
#include "engine/core/Routine.hpp"

namespace engine {

// Each function wraps one kind of wait, with its delay or condition, in an awaiter that co_await
// moves into the routine's promise for the scheduler.
detail::WaitAwaiter nextFrame() {
    return {RoutineWait{RoutineWait::Kind::NextFrame, 0, {}}};
}
detail::WaitAwaiter endOfFrame() {
    return {RoutineWait{RoutineWait::Kind::EndOfFrame, 0, {}}};
}
detail::WaitAwaiter seconds(float s) {
    return {RoutineWait{RoutineWait::Kind::Seconds, s, {}}};
}
detail::WaitAwaiter until(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

} // namespace engine
