/*
 * While the blade is low, probes the ground beneath it and, on clearable mud, asks the floor's
 * ImpactDeformable for a dent and spawns that component's mound template. The two effects have
 * separate limits: lastPosition spaces the dents by distance, while gen holds mounds back until
 * ClearGen runs a second later. A dent can therefore come without a mound.
 */
#include "machinery/bulldozer_action.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/transform.hpp"
#include "machinery/floor_clear.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/impact_deformable.hpp"

void BulldozerAction::update() {
    if (!HVC || HVC->Handle1Range >= 0.1f) return;
    engine::Transform& t = transform();
    const engine::Vec3 pos = t.position();
    hit = {};
    if (!engine::physics::raycast(*this, pos, -t.up(), hit, 5)) return;
    // Only accepted mud moves lastPosition, so other ground uses up no travel. After a dent at x =
    // 0, x = 2 still returns here and x = 2.1 goes on.
    if (dented && glm::distance(pos, lastPosition) <= 2) return;
    if (!hit.collider || !hit.collider->compareTag("mud")) return;
    engine::SceneObject& ground = hit.collider->object();
    auto* floor = ground.getComponent<FloorClear>();
    if (!floor || !floor->CanClear) return;
    lastPosition = pos;
    dented = true;
    auto* deformable = ground.getComponent<ImpactDeformable>();
    if (deformable) deformable->EscavatorHitdeform(hit.point);
    initPoint = hit.point - engine::Vec3(0, 1, 0);
    if (gen) return;
    if (!deformable || deformable->DeformMeshPrefab.empty()) {
        runtime().log().error("BulldozerAction on " + name() + ": mud " + ground.name() +
                              " has no mound template to leave");
        return;
    }
    runtime().instantiate(deformable->DeformMeshPrefab, initPoint,
                          engine::fromEuler(t.eulerAngles() + engine::Vec3(0, 90, 0)));
    gen = true;
    invoke("ClearGen", 1.0);
}

void BulldozerAction::describe(engine::TypeBuilder<BulldozerAction>& b) {
    GW_FIELD(b, Sand);
    GW_FIELD(b, gen);
    GW_FIELD(b, HVC);
    b.op("ClearGen", &BulldozerAction::ClearGen);
}
