#pragma once
// Registers the physics folder's types: Collider, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, HeightFieldCollider, RigidBody, WheelCollider, VehicleController, Collider2D,
// BoxCollider2D, CircleCollider2D, Rigidbody2D and TriggerReporter.
namespace engine {
class Registry;
namespace physics {
void registerComponents(Registry& reg);
}
}  // namespace engine
