/*
 * Turns the driving axes into motor torque, brake torque and steer angle on the wheel colliders
 * under its object, and works out where a camera should stand. Each fixedUpdate gathers the wheels
 * again; with control on, readInputs then weighs the axes against the signed speed and stores
 * throttle, brake, steer and handbrake. The wheel loop reads those stored values, so it has to
 * come after readInputs, and shares them out by where each wheel sits in the body's frame. The
 * camera methods read poses and settings and leave the driving state alone.
 */
#include "engine/physics/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/axes.hpp"
#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

RigidBody* VehicleController::body() const { return object().getComponentInParent<RigidBody>(); }

float VehicleController::speed() const {
    RigidBody* rb = body();
    if (!rb) return 0;
    // Only motion along the body's forward axis counts, so a sideways slide reads 0 and rolling
    // back is negative. 10 m/s forward gives 36 km/h.
    return glm::dot(rb->velocity(), rb->transform().forward()) * 3.6f;
}

void VehicleController::cycleCamera() {
    cameraMode = cameraMode == VehicleCameraMode::Chase ? VehicleCameraMode::Wheel : VehicleCameraMode::Chase;
}

CameraPose VehicleController::cameraTarget() const {
    const Transform& t = body() ? body()->transform() : transform();
    CameraPose pose;
    if (cameraMode == VehicleCameraMode::Wheel) {
        if (SceneObject* p = wheelCameraPoint.get()) {
            pose.position = p->transform().position();
            pose.rotation = p->transform().rotation();
        } else {
            pose.position = t.transformPoint(wheelCameraOffset);
            pose.rotation = t.rotation();
        }
        return pose;
    }
    // Behind along the body's heading, kept level so a rolling body does not roll the camera.
    Vec3 fwd = t.forward();
    fwd.y = 0;
    // A body pointing straight up or down has no level heading left, and normalizing a zero vector
    // would give NaN; world +Z stands in.
    if (glm::length(fwd) < 1e-4f) fwd = Vec3(0, 0, 1);
    fwd = glm::normalize(fwd);
    pose.position = t.position() - fwd * chaseDistance + Vec3(0, chaseHeight, 0);
    pose.rotation = lookRotation(t.position() - pose.position);
    return pose;
}

void VehicleController::gatherWheels() {
    wheels_.clear();
    object().getComponentsInChildren(wheels_);
}

void VehicleController::start() { gatherWheels(); }

void VehicleController::readInputs(float dt) {
    float up = 0, down = 0, steer = 0, hand = 0;
    if (const Axes* axes = runtime().system<Axes>()) {
        up = axes->getAxis(kThrottleAxis);
        down = axes->getAxis(kBrakeAxis);
        steer = axes->getAxis(kSteerAxis);
        hand = axes->getAxis(kHandbrakeAxis);
    }
    // Brake slows a machine rolling forward, then reverses it; throttle slows one rolling back.
    float kmh = speed();
    // The speed decides what a pedal means. At 20 km/h a full Brake axis gives brake_ 1 and no
    // throttle; at 0.5 km/h the same pedal gives brake_ 0 and throttle_ -1, which is reverse. Any
    // braking cancels the throttle, even when both pedals are held.
    brake_ = std::max(kmh >= 1.0f ? down : 0.0f, kmh < -1.0f ? up : 0.0f);
    throttle_ = brake_ > 0 ? 0.0f : up - (kmh < 1.0f ? down : 0.0f);
    steer_ = clamp(steer, -1, 1);
    handbrake_ = clamp(hand, 0, 1);
    // With the default 180 degrees per second and a step of 0.02 s, the angle moves at most 3.6
    // degrees per step.
    steerAngle_ = moveTowards(steerAngle_, steer_ * maxSteerAngle, steerSpeed * dt);
}

void VehicleController::fixedUpdate() {
    gatherWheels();
    const float dt = runtime().time().fixedDelta();
    if (!canControl) {
        // The wheels are read every physics step and keep what was last written, so returning
        // without clearing the torques would leave the vehicle driving or braking on old input.
        throttle_ = brake_ = steer_ = handbrake_ = 0;
        for (WheelCollider* w : wheels_) {
            w->motorTorque = 0;
            w->brakeTorque = 0;
        }
        return;
    }
    readInputs(dt);
    RigidBody* rb = body();
    float kmh = speed();
    float drive = throttle_;
    // Only drive that would add to the excess speed is cut; the brakes still work.
    if ((drive > 0 && kmh > maxSpeed) || (drive < 0 && -kmh > maxReverseSpeed)) drive = 0;
    const Transform& frame = rb ? rb->transform() : transform();
    for (WheelCollider* w : wheels_) {
        Vec3 local = frame.inverseTransformPoint(w->transform().position());
        // A wheel exactly at z 0 counts as rear.
        bool front = local.z > 0;
        bool steered = rearWheelSteer ? !front : front;
        float torque = (allWheelDrive || !steered) ? drive * maxMotorTorque : 0;
        if (tracked) {
            // Each side pulls its own way: the outer side forward, the inner side back.
            float side = local.x >= 0 ? -1.0f : 1.0f;
            // With drive 0.5 and full steer to +X, the left side is clamped from 1.5 to 1 and the
            // right side gets -0.5: 1500 and -750 at the default torque. With no drive the sides
            // get equal and opposite torque.
            torque = clamp(drive + side * steer_, -1, 1) * maxMotorTorque;
            w->steerAngle = 0;
        } else {
            w->steerAngle = steered ? (rearWheelSteer ? -steerAngle_ : steerAngle_) : 0;
        }
        w->motorTorque = torque;
        float held = tracked || !steered ? handbrake_ : 0.0f;
        // The stronger of pedal and handbrake wins; they do not add up.
        w->brakeTorque = std::max(brake_, held) * maxBrakeTorque;
    }
    // Side grip fights a skid turn; tracks get the turning moment straight on the hull.
    if (tracked && rb && std::fabs(steer_) > 0) rb->addTorque(frame.up() * (steer_ * trackTurnTorque));
}

void VehicleController::describe(TypeBuilder<VehicleController>& b) {
    GW_FIELD(b, canControl);
    GW_FIELD(b, maxMotorTorque);
    GW_FIELD(b, maxBrakeTorque);
    GW_FIELD(b, maxSteerAngle).range(0, 90);
    GW_FIELD(b, maxSpeed).range(0, 1000);
    GW_FIELD(b, maxReverseSpeed).range(0, 1000);
    GW_FIELD(b, steerSpeed);
    GW_FIELD(b, tracked);
    GW_FIELD(b, trackTurnTorque);
    GW_FIELD(b, allWheelDrive);
    GW_FIELD(b, chaseDistance);
    GW_FIELD(b, chaseHeight);
    GW_FIELD(b, wheelCameraPoint);
    GW_FIELD(b, wheelCameraOffset);
    GW_FIELD(b, cameraMode);
    b.op("CycleCamera", &VehicleController::cycleCamera);
    GW_FIELD(b, rearWheelSteer);
}

}  // namespace engine
