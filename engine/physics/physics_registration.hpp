#pragma once
// Registers the physics folder's component types: BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, HeightFieldCollider, RigidBody, WheelCollider, VehicleController, BoxCollider2D,
// CircleCollider2D, Rigidbody2D and TriggerReporter.
namespace engine {
class Registry;
void registerPhysicsComponents(Registry& reg);
}  // namespace engine

namespace engine::physics {
// The folder's registerComponents, named like the other folders'.
inline void registerComponents(Registry& reg) { registerPhysicsComponents(reg); }
}  // namespace engine::physics
