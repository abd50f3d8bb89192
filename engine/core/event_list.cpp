/*
 * Fires an event in two passes: first the stored calls, each resolved at that moment to a live
 * target and a component found by name, then the listeners added from code, which receive the
 * dynamic argument. The listener list sits behind a shared pointer and is copied before a change
 * whenever someone else holds it. A running pass is such a holder, so listeners may add or remove
 * listeners without disturbing it.
 */
#include "engine/core/event_list.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

namespace {
void warnMismatch(SceneObject& target, const EventCall& call, ArgKind wanted, ArgKind given) {
    target.runtime().log().warning("Event call " + call.component + "." + call.call + " on " + target.name() +
                                   " takes " + argKindName(wanted) + " but was given " + argKindName(given) +
                                   "; skipped");
}
}  // namespace

void EventList::addListener(std::function<void(const Value&)> f) {
    if (!listeners_)
        listeners_ = std::make_shared<Listeners>();
    else if (listeners_.use_count() > 1)
        listeners_ = std::make_shared<Listeners>(*listeners_);
    listeners_->push_back(std::move(f));
}

void EventList::removeAllListeners() {
    // A shared list is only let go, leaving its other holders their listeners; clearing in place
    // is kept for a sole owner.
    if (listeners_.use_count() > 1)
        listeners_.reset();
    else if (listeners_)
        listeners_->clear();
}

void EventList::invoke(const Value& dynamicArg) const {
    // A call may change this list (or destroy its owner's tree at the end of the frame); index, don't
    // iterate.
    for (size_t i = 0; i < calls.size(); ++i) {
        const EventCall& call = calls[i];
        SceneObject* target = call.target.get();
        if (!target) continue;
        const Value& arg = call.dynamic ? dynamicArg : call.arg;
        // Calls on the object itself need no operation or component lookup and accept only a bool,
        // which sets its active state.
        if (call.component == kSceneObjectComponent) {
            if (const bool* b = std::get_if<bool>(&arg))
                target->setActive(*b);
            else
                warnMismatch(*target, call, ArgKind::Bool, kindOf(arg));
            continue;
        }
        if (!call.op) continue;
        Component* c = target->getComponent(call.component);
        if (!c) continue;
        if (kindOf(arg) != call.op->arg) {
            // A dynamic float may feed an int operation and the other way round.
            if (call.op->arg == ArgKind::Float && kindOf(arg) == ArgKind::Int) {
                call.op->call(*c, Value(static_cast<float>(std::get<int>(arg))));
            } else if (call.op->arg == ArgKind::Int && kindOf(arg) == ArgKind::Float) {
                // The cast drops the fraction, so 2.9 arrives as 2 and -2.9 as -2.
                call.op->call(*c, Value(static_cast<int>(std::get<float>(arg))));
            } else {
                warnMismatch(*target, call, call.op->arg, kindOf(arg));
            }
            continue;
        }
        call.op->call(*c, arg);
    }
    if (!listeners_ || listeners_->empty()) return;
    // Taken after the stored calls have run, so a listener one of them added to this list still
    // fires now, while one added by a listener waits for the next invoke.
    std::shared_ptr<Listeners> held = listeners_;  // keeps this pass's listeners alive and unchanged
    for (auto& l : *held) l(dynamicArg);
}

}  // namespace engine
