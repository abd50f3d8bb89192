#include "machinery/registration.hpp"

#include "engine/core/registration.hpp"
#include "machinery/task_triggers.hpp"

void registerMachineryComponents(engine::Registry& reg) {
    reg.type<TriggerEvent>("TriggerEvent")
        .field("EnterEvent", &TriggerEvent::EnterEvent)
        .field("ExitEvent", &TriggerEvent::ExitEvent);
    reg.type<TaskCompleteTrigger>("TaskCompleteTrigger")
        .field("FinishEffect", &TaskCompleteTrigger::FinishEffect)
        .op("TaskCompleteOnly", &TaskCompleteTrigger::TaskCompleteOnly);
    reg.type<ReachPoint>("ReachPoint")
        .field("reached", &ReachPoint::reached)
        .field("Effect", &ReachPoint::Effect);
}
