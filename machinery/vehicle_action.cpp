/*
 * Tracks what a machine's bucket holds, from scooping to pouring. update casts a ray forward each
 * frame to tell whether the mouth faces mud or ground; CollectMud relies on that, then calls
 * loaded, which fills the bucket and sets isLoaded. Unload empties it and leaves the task credit
 * to afterPour, a second later. The material number ties these together, as it indexes the piles
 * and both effect lists.
 */
#include "machinery/vehicle_action.hpp"

#include <string>

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "flow/references.hpp"
#include "machinery/construction_unloading_item.hpp"
#include "machinery/dirt_or_mud_pickup.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/impact_deformable.hpp"

namespace {
// Gives null for an index outside the list as well as for an empty entry, so callers need one
// check.
engine::SceneObject* at(const std::vector<engine::Ref<engine::SceneObject>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)].get();
}
}  // namespace

bool VehicleAction::probe(engine::RaycastHit& out, float length) {
    return engine::physics::raycast(*this, transform().position(), transform().forward(), out, length);
}

void VehicleAction::update() {
    hit = {};
    MouthOpen = probe(hit, MouthOpenDistanceCheck) && hit.collider &&
                (hit.collider->compareTag("mud") || hit.collider->compareTag("ground"));
}

// Both entries are checked before anything changes, so an unknown material leaves the bucket as it
// was.
void VehicleAction::loaded(int dirttype) {
    engine::SceneObject* pile = at(DropPiles, dirttype);
    engine::SceneObject* pour = at(ParticalsPrefab, dirttype);
    if (!pile || !pour) {
        runtime().log().errorf("{}: no pile or pour effect for material {}", name(), dirttype);
        return;
    }
    if (Dummydirt) {
        Dummydirt->setActive(true);
        auto* shown = Dummydirt->getComponent<engine::Renderer>();
        auto* source = pile->getComponent<engine::Renderer>();
        if (shown && source) shown->setSharedMaterial(source->sharedMaterial());
    }
    CurrentDirt = Dirt{pour, 1};
    dirtNumber_ = dirttype;
    // Adding 4 selects the fill effects: material 1 gives Effect(5), which shows Particalsin[1].
    Effect(dirttype + 4);
    isLoaded = true;
    onDirt = false;
}

void VehicleAction::Unload() {
    if (!DropAt) return;
    if (DropPoint) {
        engine::Vec3 here = transform().position();
        engine::Transform& marker = DropPoint->transform();
        // The marker moves under the bucket but keeps its own height.
        marker.setPosition(engine::Vec3(here.x, marker.position().y, here.z));
    }
    startRoutine(afterPour());
    CurrentDirt = Dirt{};
    isLoaded = false;
    // The bare material number selects the pour effect: material 1 shows ParticalsPrefab[1].
    Effect(dirtNumber_);
    groundmudload_ = false;
}

engine::Routine VehicleAction::afterPour() {
    co_await engine::seconds(1);
    if (References::Instance) References::Instance->TaskComplete();
    if (Dummydirt) Dummydirt->setActive(false);
    // Unload's check is a second old by now, so DropAt is tested again before use.
    if (!DropAt) co_return;
    auto* target = DropAt->getComponent<ConstructionUnloadingItem>();
    if (target && References::Instance)
        target->loadMaterial(taskFraction(References::Instance->currentLevel));
}

// 0 to 2 are pour effects and 4 to 6 fill effects; other numbers show nothing.
void VehicleAction::Effect(int n) {
    engine::SceneObject* shown = nullptr;
    if (n >= 0 && n <= 2) {
        shown = at(ParticalsPrefab, n);
        if (!shown) runtime().log().errorf("{}: no pour effect {}", name(), n);
    } else if (n >= 4 && n <= 6) {
        shown = at(Particalsin, n - 4);
        if (!shown) runtime().log().errorf("{}: no fill effect {}", name(), n - 4);
    }
    if (shown) shown->setActive(true);
    startRoutine(hideEffects());
}

engine::Routine VehicleAction::hideEffects() {
    co_await engine::seconds(2);
    // Turns off both lists whole, not just the effect that started this routine.
    for (auto* list : {&ParticalsPrefab, &Particalsin})
        for (auto& fx : *list)
            if (fx) fx->setActive(false);
}

void VehicleAction::CollectMud() {
    // One scoop per load: groundmudload_ stays set until Unload clears it.
    if (groundmudload_ || !MouthOpen) return;
    engine::RaycastHit mud;
    // MouthOpen also accepts plain ground, so a fresh ray, with its own reach of 5, has to hit
    // mud.
    if (!probe(mud, 5) || !mud.collider || !mud.collider->compareTag("mud")) return;
    engine::SceneObject& floor = mud.object();
    auto* pickup = floor.getComponent<DirtOrMudPickup>();
    if (!pickup) {
        runtime().log().errorf("{}: the mud floor {} has no DirtOrMudPickup", name(), floor.name());
        return;
    }
    // Denting the floor is optional; a floor without ImpactDeformable still fills the bucket.
    if (auto* ground = floor.getComponent<ImpactDeformable>()) ground->EscavatorHitdeform(mud.point);
    loaded(pickup->DirtNumber);
    groundmudload_ = true;
}

void VehicleAction::VehicalData::describe(engine::RecordBuilder<VehicalData>& b) {
    GW_FIELD(b, ChangeMaterialObject);
    GW_FIELD(b, Original);
    GW_FIELD(b, Red);
    GW_FIELD(b, Green);
}

void VehicleAction::Dirt::describe(engine::RecordBuilder<Dirt>& b) {
    GW_FIELD(b, LoadedDirt);
    GW_FIELD(b, DirtAmount);
}

// dirtNumber_ and groundmudload_ are not registered here; loaded, Unload and CollectMud can be
// called by name.
void VehicleAction::describe(engine::TypeBuilder<VehicleAction>& b) {
    GW_FIELD(b, _ActionObject);
    GW_FIELD(b, LoadingPosition);
    GW_FIELD(b, MouthOpen);
    GW_FIELD(b, MouthOpenDistanceCheck);
    GW_FIELD(b, isLoaded);
    GW_FIELD(b, Dummydirt);
    GW_FIELD(b, DropPoint);
    GW_FIELD(b, currentPartical);
    GW_FIELD(b, ParticalsPrefab);
    GW_FIELD(b, Particalsin);
    GW_FIELD(b, DropPiles);
    GW_FIELD(b, DropAt);
    GW_FIELD(b, onDirt);
    GW_FIELD(b, CurrentDirt);
    GW_FIELD(b, HVC);
    b.op("loaded", &VehicleAction::loaded);
    b.op("Unload", &VehicleAction::Unload);
    b.op("CollectMud", &VehicleAction::CollectMud);
}
