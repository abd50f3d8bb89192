#include "engine/core/event_list.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

void EventList::invoke(const Value& dynamicArg) const {
    // A call may change this list (or destroy its owner's tree at the end of the frame); index, don't
    // iterate.
    for (size_t i = 0; i < calls.size(); ++i) {
        const EventCall& call = calls[i];
        SceneObject* target = call.target.get();
        if (!target) continue;
        const Value& arg = call.dynamic ? dynamicArg : call.arg;
        if (call.component == kSceneObjectComponent) {
            if (const bool* b = std::get_if<bool>(&arg)) target->setActive(*b);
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
                call.op->call(*c, Value(static_cast<int>(std::get<float>(arg))));
            }
            continue;
        }
        call.op->call(*c, arg);
    }
    auto ls = listeners_;  // a listener may add or remove listeners
    for (auto& l : ls) l(dynamicArg);
}

}  // namespace engine
