// Component: method tables, calls by name, delayed calls and routines of one component.
#include "engine/core/Component.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Node.hpp"
#include "engine/core/Routine.hpp"

namespace engine {

// Searches this table before its bases, so an entry in a derived class hides one of the same name
// further up. The result points into the table and is not a copy.
const MethodTable::Entry* MethodTable::find(std::string_view name) const {
    for (const MethodTable* t = this; t; t = t->base_)
        for (auto& e : t->entries_)
            if (e.name == name)
                return &e;
    return nullptr;
}

// Scheduled work is keyed by this component's address, so it must go before the address is
// invalid. Without an engine there is no scheduler to clear.
Component::~Component() {
    if (Engine::exists()) {
        Engine::get().scheduler().stopRoutines(this);
        Engine::get().scheduler().cancelInvokes(this);
    }
}

const MethodTable& Component::methods() const {
    static const MethodTable table{nullptr, {}};
    return table;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // The flag changes before the world is told, so isActiveAndEnabled() gives the new answer
    // during that call. A component outside a world just keeps the flag.
    enabled_ = enabled;
    if (node_)
        if (World* w = node_->world())
            w->componentEnabledChanged(this);
    if (Engine::exists())
        Engine::get().markDirty();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

// Runs the method even when the component is disabled or its node inactive; callers that care must
// check first.
bool Component::call(std::string_view method, const std::string& argument) {
    const MethodTable::Entry* e = methods().find(method);
    if (!e) {
        Log::warning(std::string("No method '") + std::string(method) + "' on " + className() +
                     (node_ ? " at " + node_->path() : std::string()));
        return false;
    }
    e->invoke(*this, argument);
    return true;
}

// Needs a living engine, as do the other scheduler calls below.
void Component::invoke(std::string_view method, float seconds) {
    Engine::get().scheduler().invoke(this, method, seconds);
}

void Component::cancelInvoke() {
    Engine::get().scheduler().cancelInvokes(this);
}

void Component::cancelInvoke(std::string_view method) {
    Engine::get().scheduler().cancelInvoke(this, method);
}

bool Component::isInvoking(std::string_view method) const {
    return Engine::get().scheduler().isInvoking(this, method);
}

void Component::startCoroutine(Routine routine) {
    // What decides is the node: a disabled component on an active node may still start a routine.
    // With no node or an inactive one, the routine is dropped with a warning.
    if (!isActiveAndEnabled() && !(node_ && node_->activeInHierarchy())) {
        Log::warning(std::string("Routine not started: ") + className() + " is on an inactive node");
        return;
    }
    Engine::get().scheduler().start(this, std::move(routine));
}

void Component::stopAllCoroutines() {
    Engine::get().scheduler().stopRoutines(this);
}

} // namespace engine
