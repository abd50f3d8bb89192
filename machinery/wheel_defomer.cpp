#include "machinery/wheel_defomer.hpp"

#include "engine/core/registration.hpp"

void WheelDefomer::start() {
    if (!targetTerrain) targetTerrain = runtime().findObjectOfType<TerrainDeformer>();
    if (!targetTerrain) runtime().log().error("WheelDefomer on " + name() + ": no TerrainDeformer to mark");
    canUpdate = true;
    _collider = getComponent<engine::WheelCollider>();
    if (!_collider) runtime().log().error("WheelDefomer on " + name() + ": no WheelCollider");
    // A wheel's own object carries no body: the vehicle's sits above it.
    rigd = object().getComponentInParent<engine::RigidBody>();
    if (!rigd) runtime().log().error("WheelDefomer on " + name() + ": no RigidBody to read its speed from");
}

void WheelDefomer::update() {
    if (!canUpdate) {
        // Re-armed updateDelay after the last mark, as a timer rather than a routine per mark, so a
        // rolling wheel allocates nothing.
        if (rearmPending_ && runtime().time().time() - rearmFrom_ >= static_cast<double>(updateDelay)) {
            rearmPending_ = false;
            canUpdate = true;
        }
        return;
    }
    canUpdate = false;
    if (!isActive) return;
    rearmPending_ = true;
    rearmFrom_ = runtime().time().time();
    if (!rigd || glm::length(rigd->velocity()) <= 0.5f) return;
    // Only where the wheel found the ground: no contact, no rut.
    if (!_collider || !_collider->getGroundHit(hit) || !targetTerrain) return;
    targetTerrain->DestroyTerrain(hit.point, 1, 1);
}

void WheelDefomer::describe(engine::TypeBuilder<WheelDefomer>& b) {
    GW_FIELD(b, isActive);
    GW_FIELD(b, WheelMesh);
    GW_FIELD(b, updateDelay);
    GW_FIELD(b, widthMultiplayer);
    GW_FIELD(b, intensityDivide);
    GW_FIELD(b, targetTerrain);
    GW_FIELD(b, updateTextire);
}
