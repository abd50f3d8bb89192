/*
 * Turns keys and on-screen controls into motor torque, brake torque and steer angle for the wheels
 * below this object. Each fixedUpdate() gathers the wheels, has readInputs() reduce the raw
 * controls to throttle, brake and steer, then shares these out by each wheel's place on the body.
 * The physics step comes after that pass, so it works with the fresh values. The camera pose is
 * worked out separately, on request.
 */
#include "engine/physics/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

void VehicleController::setSteeringWheel(float v) { steeringWheel_ = clamp(v, -1, 1); }

// Clears only the raw on-screen state; throttle, brake and steer keep their last values until the
// next fixedUpdate().
void VehicleController::releaseControls() {
    gasButton_ = brakeButton_ = leftButton_ = rightButton_ = false;
    steeringWheel_ = 0;
}

RigidBody* VehicleController::body() const { return object().getComponentInParent<RigidBody>(); }

float VehicleController::speed() const {
    RigidBody* rb = body();
    if (!rb) return 0;
    // Only motion along the body's heading counts, so sliding sideways reads as 0 and reversing as
    // negative. The factor turns m/s into km/h: 10 becomes 36.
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
    // Dropping the height keeps the camera behind the body on slopes. A body pointing straight up
    // or down has no level heading left, so world +Z stands in.
    fwd.y = 0;
    if (glm::length(fwd) < 1e-4f) fwd = Vec3(0, 0, 1);
    fwd = glm::normalize(fwd);
    // For a body at the origin facing +Z, the default distances put the camera at (0, 3, -8).
    pose.position = t.position() - fwd * chaseDistance + Vec3(0, chaseHeight, 0);
    pose.rotation = lookRotation(t.position() - pose.position);
    return pose;
}

void VehicleController::gatherWheels() {
    // Refilling from the hierarchy every step keeps pointers to removed wheels from lingering in
    // the list.
    wheels_.clear();
    object().getComponentsInChildren(wheels_);
}

void VehicleController::start() { gatherWheels(); }

void VehicleController::readInputs(float dt) {
    const VehicleSettings* settings = nullptr;
    if (auto* ps = runtime().system<PhysicsSystem>()) settings = &ps->vehicleSettings();
    // Declared at function level because settings may point to it until the end of the function.
    VehicleSettings defaults;
    if (!settings) settings = &defaults;
    float up = 0, down = 0, steer = 0;
    bool keys = settings->controllerType == ControllerType::Keyboard || settings->keyboardOnDesktop;
    if (auto* in = runtime().system<Input>(); in && keys) {
        up = in->getKey(KeyCode::W) || in->getKey(KeyCode::UpArrow) ? 1.0f : 0.0f;
        down = in->getKey(KeyCode::S) || in->getKey(KeyCode::DownArrow) ? 1.0f : 0.0f;
        steer += (in->getKey(KeyCode::D) || in->getKey(KeyCode::RightArrow) ? 1.0f : 0.0f) -
                 (in->getKey(KeyCode::A) || in->getKey(KeyCode::LeftArrow) ? 1.0f : 0.0f);
    }
    if (settings->controllerType == ControllerType::Mobile) {
        if (gasButton_) up = 1;
        if (brakeButton_) down = 1;
        switch (settings->mobileInputMode) {
            case MobileInputMode::TouchButtons:
                // Pressing both arrows cancels out to no steering.
                steer += (rightButton_ ? 1.0f : 0.0f) - (leftButton_ ? 1.0f : 0.0f);
                break;
            case MobileInputMode::SteeringWheel:
                steer += steeringWheel_;
                break;
            case MobileInputMode::Tilt:
                // Tilt is divided by the amount that means full steering: 0.25 with a sensitivity
                // of 0.5 gives half steer. The floor of 0.01 avoids dividing by zero.
                if (auto* in = runtime().system<Input>())
                    steer += in->acceleration().x / std::max(0.01f, settings->tiltSensitivity);
                break;
        }
    }
    // Keys and on-screen controls add up, so their sum can go beyond full steer.
    steer = clamp(steer, -1, 1);
    // S brakes while rolling forward, then reverses.
    float kmh = speed();
    // At 20 km/h the down control gives brake 1 and throttle 0; at 0.5 km/h it gives throttle -1
    // and no brake. The up control likewise brakes first when rolling back faster than 1 km/h.
    throttle_ = up - (down > 0 && kmh < 1.0f ? down : 0.0f);
    brake_ = (down > 0 && kmh >= 1.0f) || (up > 0 && kmh < -1.0f) ? 1.0f : 0.0f;
    if (brake_ > 0) throttle_ = 0;
    steer_ = steer;
    // The angle moves towards its target by a limited amount: at 180 degrees per second and a 0.02
    // s step, at most 3.6 degrees, so reaching 30 takes nine steps.
    steerAngle_ = moveTowards(steerAngle_, steer_ * maxSteerAngle, steerSpeed * dt);
}

void VehicleController::fixedUpdate() {
    gatherWheels();
    const float dt = runtime().time().fixedDelta();
    if (!canControl) {
        // Brake torque is zeroed along with the drive, so the vehicle coasts. The wheels keep the
        // steer angle they last had.
        throttle_ = brake_ = steer_ = 0;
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
    // Beyond the limit only the drive is cut; nothing brakes the vehicle back down to it.
    if ((drive > 0 && kmh > maxSpeed) || (drive < 0 && -kmh > maxReverseSpeed)) drive = 0;
    const Transform& frame = rb ? rb->transform() : transform();
    for (WheelCollider* w : wheels_) {
        // Position in the body's frame decides a wheel's role; one exactly at z = 0 counts as
        // rear.
        Vec3 local = frame.inverseTransformPoint(w->transform().position());
        bool front = local.z > 0;
        bool steered = rearWheelSteer ? !front : front;
        float torque = (allWheelDrive || !steered) ? drive * maxMotorTorque : 0;
        if (tracked) {
            // Each side pulls its own way: the outer side forward, the inner side back.
            float side = local.x >= 0 ? -1.0f : 1.0f;
            // Replaces the torque chosen above, so allWheelDrive has no say on tracked machines.
            // Full right steer without throttle gives the right side -1 and the left +1. With full
            // throttle added, the right side gets 0 and the left is clamped to 1.
            torque = clamp(drive + side * steer_, -1, 1) * maxMotorTorque;
            w->steerAngle = 0;
        } else {
            // Rear wheels need the opposite angle to swing the nose the same way as front steering
            // would.
            w->steerAngle = steered ? (rearWheelSteer ? -steerAngle_ : steerAngle_) : 0;
        }
        w->motorTorque = torque;
        w->brakeTorque = brake_ * maxBrakeTorque;
    }
    // Side grip fights a skid turn; tracks get the turning moment straight on the hull.
    if (tracked && rb && std::fabs(steer_) > 0) rb->addTorque(frame.up() * (steer_ * trackTurnTorque));
}

void VehicleController::describe(TypeBuilder<VehicleController>& b) {
    GW_FIELD(b, canControl);
    GW_FIELD(b, maxMotorTorque);
    GW_FIELD(b, maxBrakeTorque);
    GW_FIELD(b, maxSteerAngle);
    GW_FIELD(b, maxSpeed);
    GW_FIELD(b, maxReverseSpeed);
    GW_FIELD(b, steerSpeed);
    GW_FIELD(b, tracked);
    GW_FIELD(b, trackTurnTorque);
    GW_FIELD(b, allWheelDrive);
    GW_FIELD(b, chaseDistance);
    GW_FIELD(b, chaseHeight);
    GW_FIELD(b, wheelCameraPoint);
    GW_FIELD(b, wheelCameraOffset);
    GW_FIELD(b, cameraMode);
    // Flips between the two modes, while the cameraMode field above sets one outright.
    b.op("CycleCamera", &VehicleController::cycleCamera);
    b.op("SetGasPressed", &VehicleController::setGasPressed);
    b.op("SetBrakePressed", &VehicleController::setBrakePressed);
    b.op("SetLeftPressed", &VehicleController::setLeftPressed);
    b.op("SetRightPressed", &VehicleController::setRightPressed);
    b.op("SetSteeringWheel", &VehicleController::setSteeringWheel);
    b.op("ReleaseControls", &VehicleController::releaseControls);
    GW_FIELD(b, rearWheelSteer);
}

}  // namespace engine
