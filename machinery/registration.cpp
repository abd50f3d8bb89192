#include "machinery/registration.hpp"

#include "engine/core/registration.hpp"
#include "machinery/player_arrow_script.hpp"
#include "machinery/task_triggers.hpp"
#include "machinery/trailer_movement.hpp"
#include "machinery/trailer_system.hpp"

void registerMachineryComponents(engine::Registry& reg) {
    reg.add<TriggerEvent>("TriggerEvent");
    reg.add<TaskCompleteTrigger>("TaskCompleteTrigger");
    reg.add<ReachPoint>("ReachPoint");
    reg.add<TrailerSystem>("TrailerSystem");
    reg.add<TrailerMovement>("TrailerMovement");
    reg.add<trailerObjectHitGround>("trailerObjectHitGround");
    reg.add<PlayerArrowScript>("PlayerArrowScript");
}
