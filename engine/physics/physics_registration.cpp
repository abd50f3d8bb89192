/*
 * Describes the physics components to the registry, so that their fields and operations can be
 * reached by name. A single function does it all in one pass: enumerations first, then the 3D
 * colliders and the rigid body, wheels and vehicles, and last the 2D types and the trigger
 * reporter. Each entry ties a string to a member pointer. The compiler checks the pointer but not
 * the string, so a misspelled name still builds. Shared collider fields are listed once on a base
 * type, which the concrete colliders name through inherit.
 */
#include "engine/physics/physics_registration.hpp"

#include "engine/core/registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/trigger_reporter.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/physics/vehicle_touch_controls.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

void registerPhysicsComponents(Registry& reg) {
    // Enumerator names are paired with plain numbers here and in the three entries below. Nothing
    // ties the numbers to the enumerators, so renumbering an enum means changing its list as well.
    reg.enumeration<ControllerType>("ControllerType", {{"Keyboard", 0}, {"Mobile", 1}});
    reg.enumeration<MobileInputMode>("MobileInputMode",
                                     {{"TouchButtons", 0}, {"Tilt", 1}, {"SteeringWheel", 2}});
    reg.enumeration<VehicleCameraMode>("VehicleCameraMode", {{"Chase", 0}, {"Wheel", 1}});
    reg.enumeration<ForceMode>("ForceMode",
                               {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});

    // Holds what the 3D collider types below have in common. The entries point at the data members
    // themselves, not at setters.
    reg.type<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger_)
        .field("friction", &Collider::friction_)
        .field("bounciness", &Collider::bounciness_);
    // With inherit, a box has isTrigger, friction and bounciness besides its own size and center.
    // The base is given as a string and must match the name registered above.
    reg.type<BoxCollider>("BoxCollider")
        .inherit("Collider")
        .field("size", &BoxCollider::size_)
        .field("center", &BoxCollider::center_);
    reg.type<SphereCollider>("SphereCollider")
        .inherit("Collider")
        .field("radius", &SphereCollider::radius_)
        .field("center", &SphereCollider::center_);
    // buildShape() clamps direction to 0..2 for the X, Y and Z axis, so 5 acts as Z. The height
    // includes both round ends: height 2 with radius 0.5 leaves a straight part of 1 at unit
    // scale.
    reg.type<CapsuleCollider>("CapsuleCollider")
        .inherit("Collider")
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_)
        .field("center", &CapsuleCollider::center_);
    // Indices are read in groups of three and clamped to the vertex range. They matter only for a
    // triangle mesh: a convex hull is built from the vertices alone. Without vertices no shape is
    // built.
    reg.type<MeshCollider>("MeshCollider")
        .inherit("Collider")
        .field("vertices", &MeshCollider::vertices_)
        .field("indices", &MeshCollider::indices_)
        .field("convex", &MeshCollider::convex_);
    // Heights are stored row by row along X and multiplied by the y of size. A shape needs at
    // least 2 samples each way and samplesX * samplesZ heights, so a 3 by 3 field takes 9.
    reg.type<HeightFieldCollider>("HeightFieldCollider")
        .inherit("Collider")
        .field("heights", &HeightFieldCollider::heights_)
        .field("samplesX", &HeightFieldCollider::samplesX_)
        .field("samplesZ", &HeightFieldCollider::samplesZ_)
        .field("size", &HeightFieldCollider::size_);

    // The name velocity leads to pendingVelocity_, not to a live value read from Bullet. Kinematic
    // appears twice: the field reaches the member directly, while SetKinematic goes through the
    // method.
    reg.type<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass_)
        .field("drag", &RigidBody::drag_)
        .field("angularDrag", &RigidBody::angularDrag_)
        .field("useGravity", &RigidBody::useGravity_)
        .field("isKinematic", &RigidBody::isKinematic_)
        .field("centerOfMass", &RigidBody::centerOfMass_)
        .field("velocity", &RigidBody::pendingVelocity_)
        .op("WakeUp", &RigidBody::wakeUp)
        .op("Sleep", &RigidBody::sleep)
        .op("SetKinematic", &RigidBody::setKinematic);

    // Does not inherit from Collider, so a wheel has no isTrigger or bounciness, and its friction
    // is a field of its own.
    reg.type<WheelCollider>("WheelCollider")
        .field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("suspensionSpring", &WheelCollider::suspensionSpring)
        .field("suspensionDamper", &WheelCollider::suspensionDamper)
        .field("friction", &WheelCollider::friction)
        .field("rollInfluence", &WheelCollider::rollInfluence)
        .field("center", &WheelCollider::center)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle);

    // Registered by name alone, with no fields or operations.
    reg.type<WheelPose>("WheelPose");
    // The fields hold limits, drive layout and camera settings; the driving inputs are operations
    // and so run through the controller's methods.
    reg.type<VehicleController>("VehicleController")
        .field("canControl", &VehicleController::canControl)
        .field("maxMotorTorque", &VehicleController::maxMotorTorque)
        .field("maxBrakeTorque", &VehicleController::maxBrakeTorque)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("tracked", &VehicleController::tracked)
        .field("trackTurnTorque", &VehicleController::trackTurnTorque)
        .field("allWheelDrive", &VehicleController::allWheelDrive)
        .field("rearWheelSteer", &VehicleController::rearWheelSteer)
        .field("chaseDistance", &VehicleController::chaseDistance)
        .field("chaseHeight", &VehicleController::chaseHeight)
        .field("wheelCameraPoint", &VehicleController::wheelCameraPoint)
        .field("wheelCameraOffset", &VehicleController::wheelCameraOffset)
        .field("cameraMode", &VehicleController::cameraMode)
        .op("CycleCamera", &VehicleController::cycleCamera)
        .op("SetGasPressed", &VehicleController::setGasPressed)
        .op("SetBrakePressed", &VehicleController::setBrakePressed)
        .op("SetLeftPressed", &VehicleController::setLeftPressed)
        .op("SetRightPressed", &VehicleController::setRightPressed)
        .op("SetSteeringWheel", &VehicleController::setSteeringWheel)
        .op("ReleaseControls", &VehicleController::releaseControls);
    // The operations resemble those of VehicleController but have shorter names, SetGas here
    // against SetGasPressed there, so callers cannot swap one type for the other by name.
    reg.type<VehicleTouchControls>("VehicleTouchControls")
        .field("playerTag", &VehicleTouchControls::playerTag)
        .field("pedals", &VehicleTouchControls::pedals)
        .field("arrows", &VehicleTouchControls::arrows)
        .field("steeringWheel", &VehicleTouchControls::steeringWheel)
        .field("tilt", &VehicleTouchControls::tilt)
        .field("useMobileControls", &VehicleTouchControls::useMobileControls)
        .op("SetGas", &VehicleTouchControls::setGas)
        .op("SetBrake", &VehicleTouchControls::setBrake)
        .op("SetLeft", &VehicleTouchControls::setLeft)
        .op("SetRight", &VehicleTouchControls::setRight)
        .op("SetSteering", &VehicleTouchControls::setSteering);

    // Base of the two flat shapes below. The offset is multiplied by the object's signed scale, so
    // mirroring the object mirrors it too.
    reg.type<Collider2D>("Collider2D")
        .field("offset", &Collider2D::offset)
        .field("isTrigger", &Collider2D::isTrigger);
    // The size is the full width and height; the overlap solver halves it.
    reg.type<BoxCollider2D>("BoxCollider2D").inherit("Collider2D").field("size", &BoxCollider2D::size);
    // The radius grows with the larger of the x and y scale.
    reg.type<CircleCollider2D>("CircleCollider2D")
        .inherit("Collider2D")
        .field("radius", &CircleCollider2D::radius);
    reg.type<Rigidbody2D>("Rigidbody2D").field("isKinematic", &Rigidbody2D::isKinematic);

    reg.type<TriggerReporter>("TriggerReporter").field("onlyTag", &TriggerReporter::onlyTag);
}

}  // namespace engine
