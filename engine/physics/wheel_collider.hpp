#pragma once
// A wheel on a body: a suspension ray cast down from the wheel's position, a radius, motor and brake
// torque and a steer angle. The wheels under one body form a raycast vehicle. The wheel's centre hangs
// suspensionDistance below its object's position (plus `center`) when the spring is fully extended.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class Collider;
class PhysicsSystem;
namespace detail {
struct BodySlot;
}

struct WheelHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Collider* collider = nullptr;  // valid for the frame it was read in
    float force = 0;               // suspension force, newtons
};

class WheelCollider : public Component {
  public:
    static void describe(TypeBuilder<WheelCollider>& b);
    WheelCollider() = default;
    WheelCollider(const WheelCollider& o);

    // Settings, read when the vehicle is built (change them before the first physics step, or call
    // rebuild()).
    float radius = 0.4f;
    float suspensionDistance = 0.3f;
    float suspensionSpring = 35000.0f;  // newtons per metre
    float suspensionDamper = 4500.0f;   // newtons per metre per second
    float friction = 2.0f;              // grip: the largest side or driving force per newton of load
    float rollInfluence = 0.1f;         // 0 keeps the body from rolling in turns, 1 is unaltered
    Vec3 center{0.0f};
    void rebuild();

    // Driving, read every physics step.
    float motorTorque = 0;  // newton metres, positive drives forward (+Z)
    float brakeTorque = 0;  // newton metres
    float steerAngle = 0;   // degrees, positive turns toward +X

    // State after the last physics step.
    bool isGrounded() const { return grounded_; }
    // False when the wheel is off the ground.
    bool getGroundHit(WheelHit& out) const;
    // Spin about the axle in degrees, accumulated (forward travel turns it positive).
    float rotation() const { return rotation_; }
    float rpm() const { return rpm_; }
    // The wheel's centre and turn, for posing its visible model.
    void getWorldPose(Vec3& position, Quat& rotation) const;

    // Internal: simulation state, written by the physics system only.
    detail::BodySlot* body_ = nullptr;  // the vehicle it belongs to, owned by the physics system
    int index_ = -1;
    bool known_ = false;
    bool planned_ = false;  // counted in the room the physics world keeps for wheels
    bool grounded_ = false;
    WheelHit hit_;
    float rotation_ = 0;
    float rpm_ = 0;
    Vec3 worldPos_{0.0f};
    Quat worldRot_{1, 0, 0, 0};
};

// Poses its object (a wheel's visible model, a child of the wheel's object) at the wheel's centre with
// its steer and spin, after every frame's updates.
class WheelPose : public Component {
  public:
    void lateUpdate() override;
};

}  // namespace engine
