/*
 * Drops one pile per load and then reports the task. update starts drop() when the handle is past
 * 0.8 and a target is set; AnimationTriggerUnload starts the same routine without those checks.
 * `runningstate` keeps update from starting another drop during the delay, and Droppoint keeps it
 * waiting until the truck is over 8 units away.
 */
#include "machinery/dump_truck.hpp"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/registration.hpp"
#include "flow/references.hpp"
#include "machinery/heavy_vehical_controls.hpp"

// Every pile the loads will drop is built as the level loads, so a drop mid-play only places one.
void DumpTruck::awake() {
    // Rounded up because a part load still drops a pile: 2.5 runs 2.5, 1.5, 0.5, which is three
    // drops.
    if (!Prefab.empty() && Amount > 0)
        runtime().keepInstances(Prefab.path, static_cast<int>(std::ceil(Amount)));
}

void DumpTruck::update() {
    if (Amount <= 0 || !HVC || HVC->Handle1Range <= 0.8f || !point || runningstate) return;
    if (ParticalSystem) ParticalSystem->setActive(true);
    if (!Droppoint || glm::distance(transform().position(), *Droppoint) > 8.0f) startRoutine(drop());
}

void DumpTruck::AnimationTriggerUnload() { startRoutine(drop()); }

engine::Routine DumpTruck::drop() {
    Droppoint = transform().position();
    runningstate = true;
    Amount -= 1;
    co_await engine::seconds(delay);
    if (!point) {
        runtime().log().errorf("{}: no target area to drop the pile on", name());
    } else if (Prefab.empty()) {
        runtime().log().errorf("{}: no pile template", name());
    } else {
        runtime().instantiate(Prefab, point->transform().position(), engine::Quat(1, 0, 0, 0));
    }
    // Cleared before the two-second wait, so the next drop may start while this one's task is
    // still uncounted.
    runningstate = false;
    co_await engine::seconds(2);
    TaskCompleteCall();
}

void DumpTruck::TaskCompleteCall() {
    if (References::Instance) References::Instance->TaskComplete();
}

void DumpTruck::describe(engine::TypeBuilder<DumpTruck>& b) {
    GW_FIELD(b, point);
    GW_FIELD(b, delay).range(0, 3600);
    GW_FIELD(b, Prefab);
    GW_FIELD(b, ParticalSystem);
    GW_FIELD(b, HVC);
    GW_FIELD(b, Amount);
    b.op("AnimationTriggerUnload", &DumpTruck::AnimationTriggerUnload);
    b.op("TaskCompleteCall", &DumpTruck::TaskCompleteCall);
}
