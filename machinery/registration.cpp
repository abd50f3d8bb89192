#include "machinery/registration.hpp"

#include "engine/core/registration.hpp"
#include "machinery/dirt_movement_on_bulldozer.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/impact_deformable.hpp"
#include "machinery/task_triggers.hpp"

void registerMachineryComponents(engine::Registry& reg) {
    reg.add<TriggerEvent>("TriggerEvent");
    reg.add<TaskCompleteTrigger>("TaskCompleteTrigger");
    reg.add<ReachPoint>("ReachPoint");
    reg.add<FloorClear>("FloorClear");
    reg.add<ImpactDeformable>("ImpactDeformable");
    reg.add<DirtMovementOnBulldozer>("DirtMovementOnBulldozer");
}
