/*
 * A delivery zone that tells by tag what enters it: carried cargo, a bucket or a truck. Cargo is
 * set down and counted as a task at once, while a bucket or a truck is only told that it may
 * unload here and where. Leaving the zone withdraws that permission. EndAction follows each
 * accepted entry, so bound actions can run again for buckets and trucks.
 */
#include "machinery/construction_unloading_item.hpp"

#include "engine/anim/animation_controller.hpp"
#include "engine/core/registration.hpp"
#include "flow/references.hpp"
#include "machinery/construction_loading_item.hpp"
#include "machinery/dump_truck.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/machine_parts.hpp"
#include "machinery/vehicle_action.hpp"
#include "state/collider_tags.hpp"

// The share of tasks done: with TotalTask 4 and TaskAmount 1 left it is 3 / 4 = 0.75. A level
// without tasks gives 0 instead of dividing by zero.
float taskFraction(const Levels& level) {
    if (level.TotalTask <= 0) return 0;
    return static_cast<float>(level.TotalTask - level.TaskAmount) / static_cast<float>(level.TotalTask);
}

void ConstructionUnloadingItem::start() { StartAction.invoke(); }

void ConstructionUnloadingItem::TaskComplete() {
    if (References::Instance) References::Instance->TaskComplete();
}

void ConstructionUnloadingItem::loadMaterial(float value) {
    runtime().log().infof("Fill value {}", value);
    if (!LoadedMaterial) {
        runtime().log().errorf("{}: no heap to fill", name());
        return;
    }
    // Shown before the animation is looked up, so a heap without one still appears, just not at a
    // chosen fill.
    LoadedMaterial->setActive(true);
    auto* anim = LoadedMaterial->getComponent<engine::AnimationController>();
    if (!anim || anim->layerCount() < 1) {
        runtime().log().errorf("{}: the heap {} has no fill animation", name(), LoadedMaterial->name());
        return;
    }
    anim->play("Fill.DumpTruckFill", 0, value);
}

void ConstructionUnloadingItem::onTriggerEnter(engine::Collider& other) {
    // The flag lets one item count per zone, however many of its colliders enter. It is set only
    // once a real item is found, so a mistagged object does not use the zone up.
    if (other.compareTag("pickupitem") && !unloaded) {
        if (auto* item = partOf<ConstructionLoadingItem>(other)) {
            item->UnLoad(ParentPoint.get());
            unloaded = true;
            TaskComplete();
            EndAction.invoke();
        } else {
            runtime().log().errorf("{}: {} is tagged as cargo but is no ConstructionLoadingItem", name(),
                                   other.name());
        }
    }
    if (other.compareTag("mouth")) {
        auto* bucket = partOf<VehicleAction>(other);
        if (!bucket) {
            runtime().log().errorf("{}: {} is tagged as a bucket but has no VehicleAction", name(),
                                   other.name());
        } else {
            if (bucket->HVC) bucket->HVC->nowUnload(true);
            bucket->DropAt = &object();
            // The heap shows the tasks done up to now; this entry itself completes none.
            if (References::Instance) loadMaterial(taskFraction(References::Instance->currentLevel));
            EndAction.invoke();
        }
    }
    if (colliderTagged(other, "MUD")) {
        engine::SceneObject& truck = colliderRoot(other);
        auto* hvc = truck.getComponent<HeavyVehicalControls>();
        auto* dump = truck.getComponent<DumpTruck>();
        // Both parts are checked before either is changed, so a truck is not left allowed to tip
        // without a point to tip at.
        if (!hvc || !dump) {
            runtime().log().errorf("{}: the truck {} lacks its controls or its DumpTruck", name(),
                                   truck.name());
        } else {
            hvc->CanPlayAction = true;
            dump->point = &object();
            EndAction.invoke();
        }
    }
}

void ConstructionUnloadingItem::onTriggerExit(engine::Collider& other) {
    if (other.compareTag("mouth")) {
        if (auto* bucket = partOf<VehicleAction>(other)) {
            if (bucket->HVC) bucket->HVC->nowUnload(false);
            // Undoes what the entry set, so the bucket no longer refers to this zone once outside
            // it.
            bucket->DropAt.reset();
        }
    }
    if (colliderTagged(other, "MUD")) {
        if (auto* hvc = colliderRoot(other).getComponent<HeavyVehicalControls>()) hvc->CanPlayAction = false;
    }
}

void ConstructionUnloadingItem::describe(engine::TypeBuilder<ConstructionUnloadingItem>& b) {
    GW_FIELD(b, unloaded);
    GW_FIELD(b, Effect);
    GW_FIELD(b, ParentPoint);
    GW_FIELD(b, StartAction);
    GW_FIELD(b, EndAction);
    GW_FIELD(b, LoadedMaterial);
    b.op("loadMaterial", &ConstructionUnloadingItem::loadMaterial);
    b.op("TaskComplete", &ConstructionUnloadingItem::TaskComplete);
}
