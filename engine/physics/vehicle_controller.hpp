#pragma once
// Drives the wheels of the body it sits on from the runtime's driving axes (engine/core/axes.hpp):
// Throttle, Brake (which slows a machine rolling forward, then reverses it), Steer and Handbrake (which
// brakes the wheels that do not steer, every wheel of a tracked machine). Whatever feeds the axes (keys, the
// on-screen controls, tilt, a gamepad) is the input layer's business; this reads only the axes. With
// canControl off the vehicle gets no drive and no steering; it rolls freely. Tracked machines set `tracked`:
// steering then drives the two sides against each other.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Registry;
class RigidBody;
class WheelCollider;

enum class VehicleCameraMode { Chase, Wheel };

struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
};

class VehicleController : public Component {
  public:
    static void describe(TypeBuilder<VehicleController>& b);
    // ---- settings ----
    bool canControl = true;
    float maxMotorTorque = 1500.0f;  // newton metres per driven wheel
    float maxBrakeTorque = 3000.0f;
    float maxSteerAngle = 30.0f;    // degrees
    float maxSpeed = 60.0f;         // km/h; no drive above it
    float maxReverseSpeed = 20.0f;  // km/h
    // Steer angle change per second, in degrees; inputs never snap the wheels.
    float steerSpeed = 180.0f;
    bool tracked = false;
    // Extra yaw torque for tracked machines, newton metres at full steer.
    float trackTurnTorque = 20000.0f;
    // Wheels in front (local +Z of the body) steer, the others drive; all drive when allWheelDrive is set.
    bool allWheelDrive = true;
    // The rear wheels steer instead (forklifts): they turn against the turn, and the front ones drive.
    bool rearWheelSteer = false;
    // Chase camera: this far behind and this high above the body, looking at it.
    float chaseDistance = 8.0f;
    float chaseHeight = 3.0f;
    // Wheel camera: a child object (any) or, when unset, the body's pose raised by wheelCameraOffset.
    Ref<SceneObject> wheelCameraPoint;
    Vec3 wheelCameraOffset{0.0f, 1.5f, 0.5f};

    // ---- state ----
    // What the last step made of the axes: throttle -1 (reverse) .. 1, brake 0..1, steer -1..1,
    // handbrake 0..1.
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steer_; }
    float handbrakeInput() const { return handbrake_; }
    // Signed forward speed in km/h.
    float speed() const;
    RigidBody* body() const;
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }

    // ---- cameras ----
    VehicleCameraMode cameraMode = VehicleCameraMode::Chase;
    void setCameraMode(VehicleCameraMode m) { cameraMode = m; }
    void cycleCamera();
    // Where the active camera mode wants the camera.
    CameraPose cameraTarget() const;

    void start() override;
    void fixedUpdate() override;

  private:
    void gatherWheels();
    void readInputs(float dt);

    float throttle_ = 0, brake_ = 0, steer_ = 0, handbrake_ = 0, steerAngle_ = 0;
    std::vector<WheelCollider*> wheels_;  // refreshed each step (they are children of this object)
};

}  // namespace engine
