#pragma once
// A simulated body. It collides with the compound of the non-trigger colliders in its subtree; dynamic
// bodies write their pose to the transform after each step, kinematic ones follow their transform.
// Angular quantities are in degrees. Values set before the body joins the simulation are kept and applied
// when it does.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Registry;
class PhysicsSystem;
namespace detail {
struct BodySlot;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class RigidBody : public Component {
  public:
    static void describe(TypeBuilder<RigidBody>& b);
    RigidBody() = default;
    RigidBody(const RigidBody& o)
        : Component(o),
          mass_(o.mass_),
          drag_(o.drag_),
          angularDrag_(o.angularDrag_),
          useGravity_(o.useGravity_),
          isKinematic_(o.isKinematic_),
          centerOfMass_(o.centerOfMass_) {}

    float mass() const { return mass_; }
    void setMass(float m);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    // A kinematic body is moved only by its transform; it pushes dynamic bodies but nothing pushes it.
    // Becoming kinematic drops the velocity; becoming dynamic again starts from rest.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool k);
    // Debris (the pieces of a break) touches the world, other bodies and triggers, never other debris: a
    // handful of pieces thrown out of one spot does not spend its first steps pushing itself apart.
    bool isDebris() const { return isDebris_; }
    void setDebris(bool d);
    // In the object's local space; the body turns about it.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(Vec3 c);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Degrees per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 degPerSecond);
    // Velocity of the body at a world point.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // Forces and torques act during the next physics step.
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `centre`, scaled down linearly to nothing at `radius` (radius 0: no
    // fall-off). The push acts along centre -> body centre of mass, raised by `upwardsModifier`.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Internal: held until the body exists in the simulation, then owned by the physics system.
    Vec3 pendingVelocity_{0.0f};
    Vec3 pendingAngular_{0.0f};
    Vec3 pendingForce_{0.0f};
    detail::BodySlot* slot_ = nullptr;

  private:
    void pushSettings();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    bool isDebris_ = false;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Vec3 centerOfMass_{0.0f};
};

}  // namespace engine
