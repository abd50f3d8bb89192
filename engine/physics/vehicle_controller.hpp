#pragma once
// Drives the wheels of the body it sits on from the player's controls: keys on desktop (W/S or the up
// and down arrows for throttle and brake/reverse, A/D or left/right to steer), and the on-screen controls
// that UI widgets feed (pedal and arrow buttons, a steering-wheel value, tilt). Which on-screen scheme
// counts is a runtime-wide setting held by the PhysicsSystem (VehicleSettings). With canControl off the
// vehicle gets no drive and no steering; it rolls freely.
// Tracked machines set `tracked`: steering then drives the two sides against each other.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Registry;
class RigidBody;
class WheelCollider;
class Input;

enum class ControllerType { Keyboard, Mobile };
enum class MobileInputMode { TouchButtons, Tilt, SteeringWheel };
enum class VehicleCameraMode { Chase, Wheel };

// Runtime-wide vehicle control settings (one per PhysicsSystem, so one per runtime).
struct VehicleSettings {
    ControllerType controllerType = ControllerType::Keyboard;
    MobileInputMode mobileInputMode = MobileInputMode::TouchButtons;
    // Keys drive even under mobile controls, so a desktop player can always drive.
    bool keyboardOnDesktop = true;
    // Sideways tilt (accelerometer x, in g) that gives full steering in tilt mode.
    float tiltSensitivity = 0.5f;
};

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

    // ---- on-screen controls (UI widgets call these) ----
    void setGasPressed(bool on) { gasButton_ = on; }
    void setBrakePressed(bool on) { brakeButton_ = on; }
    void setLeftPressed(bool on) { leftButton_ = on; }
    void setRightPressed(bool on) { rightButton_ = on; }
    // -1 (full left) .. 1 (full right); used in steering-wheel mode.
    void setSteeringWheel(float v);
    void releaseControls();

    // ---- state ----
    // The combined inputs of the last step: throttle 0..1, brake 0..1, steer -1..1.
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steer_; }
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

    bool gasButton_ = false, brakeButton_ = false, leftButton_ = false, rightButton_ = false;
    float steeringWheel_ = 0;
    float throttle_ = 0, brake_ = 0, steer_ = 0, steerAngle_ = 0;
    std::vector<WheelCollider*> wheels_;  // refreshed each step (they are children of this object)
};

}  // namespace engine
