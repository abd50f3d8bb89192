#include "machinery/registration.hpp"

#include "engine/core/registration.hpp"
#include "machinery/task_triggers.hpp"

void registerMachineryComponents(engine::Registry& reg) {
    reg.add<TriggerEvent>("TriggerEvent");
    reg.add<TaskCompleteTrigger>("TaskCompleteTrigger");
    reg.add<ReachPoint>("ReachPoint");
}
