/*
 * Answers questions about a wheel from the state the physics system writes into it, and asks for
 * the vehicle to be built again when settings change. Whether body_ is set decides both: without
 * it the pose comes from the object's transform and a rebuild request does nothing. WheelPose
 * copies the resulting pose to the visible model.
 */
#include "engine/physics/wheel_collider.hpp"

#include "engine/core/registration.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_world.hpp"

namespace engine {

// Settings and driving values are copied; the simulation state keeps its defaults, so a copy never
// points at the original's vehicle.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Component(o),
      radius(o.radius),
      suspensionDistance(o.suspensionDistance),
      suspensionSpring(o.suspensionSpring),
      suspensionDamper(o.suspensionDamper),
      friction(o.friction),
      rollInfluence(o.rollInfluence),
      center(o.center),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

bool WheelCollider::getGroundHit(WheelHit& out) const {
    if (!grounded_) return false;
    out = hit_;
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    if (body_) {
        position = worldPos_;
        rotation = worldRot_;
        return;
    }
    position = transform().position() + transform().rotation() * center;
    rotation = transform().rotation();
}

void WheelPose::lateUpdate() {
    auto* wheel = object().getComponentInParent<WheelCollider>();
    // The parent search can return a wheel on this same object. Posing that one would move the
    // very transform the wheel hangs from.
    if (!wheel || wheel == object().getComponent<WheelCollider>()) return;
    Vec3 p;
    Quat q;
    wheel->getWorldPose(p, q);
    transform().setPosition(p);
    transform().setRotation(q);
}

void WheelCollider::rebuild() {
    if (body_) {
        // Dropping the set makes the next sync build the vehicle again.
        body_->wheels.push_back(nullptr);
        body_->world->wheelsDirty = true;
    }
}

void WheelCollider::describe(TypeBuilder<WheelCollider>& b) {
    GW_FIELD(b, radius).range(0, 100);
    GW_FIELD(b, suspensionDistance).range(0, 100);
    GW_FIELD(b, suspensionSpring).range(0, 1e7);
    GW_FIELD(b, suspensionDamper).range(0, 1e7);
    GW_FIELD(b, friction).range(0, 100);
    GW_FIELD(b, rollInfluence).range(0, 1);
    GW_FIELD(b, center);
    GW_FIELD(b, motorTorque);
    GW_FIELD(b, brakeTorque);
    GW_FIELD(b, steerAngle);
}

}  // namespace engine
