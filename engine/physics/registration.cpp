/*
 * Enters the physics components and two enumerations in the registry under fixed names, in one
 * call that has to run before anything looks these types up there.
 */
#include "engine/physics/registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/trigger_reporter.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine::physics {

void registerComponents(Registry& reg) {
    // The numbers are written out by hand, so renumbering the enum means changing them here as
    // well.
    reg.enumeration<VehicleCameraMode>("VehicleCameraMode", {{"Chase", 0}, {"Wheel", 1}});
    reg.enumeration<ForceMode>("ForceMode",
                               {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});

    // Type and name are given separately: renaming the C++ type leaves the registered string as it
    // was.
    reg.add<Collider>("Collider");
    reg.add<BoxCollider>("BoxCollider");
    reg.add<SphereCollider>("SphereCollider");
    reg.add<CapsuleCollider>("CapsuleCollider");
    reg.add<MeshCollider>("MeshCollider");
    reg.add<HeightFieldCollider>("HeightFieldCollider");
    reg.add<RigidBody>("RigidBody");
    reg.add<WheelCollider>("WheelCollider");
    reg.add<VehicleController>("VehicleController");
    reg.add<Collider2D>("Collider2D");
    reg.add<BoxCollider2D>("BoxCollider2D");
    reg.add<CircleCollider2D>("CircleCollider2D");
    reg.add<Rigidbody2D>("Rigidbody2D");
    reg.add<TriggerReporter>("TriggerReporter");
    reg.add<WheelPose>("WheelPose");
}

}  // namespace engine::physics
