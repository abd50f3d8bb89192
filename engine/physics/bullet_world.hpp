#pragma once
// Internal to engine/physics: the Bullet objects behind the components. Nothing outside this folder
// includes it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

class Collider;
class Collider2D;
class RigidBody;
class WheelCollider;
class Runtime;

namespace detail {

// Collision groups: who may touch whom. Static-static and static-kinematic pairs never meet.
enum Group : int {
    kStaticGroup = 1 << 6,
    kDynamicGroup = 1 << 7,
    kKinematicGroup = 1 << 8,
    kTriggerStaticGroup = 1 << 9,
    kTriggerBodyGroup = 1 << 10,
};
constexpr int kSolidGroups = kStaticGroup | kDynamicGroup | kKinematicGroup;
constexpr int kAllGroups = kSolidGroups | kTriggerStaticGroup | kTriggerBodyGroup;
int maskOf(int group);

// Collision object user index: what the user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodySlot;

struct ColliderSlot {
    Collider* collider = nullptr;
    PhysicsSystem::World* world = nullptr;
    uint32_t id = 0;
    // Current placement.
    bool live = false;
    bool trigger = false;
    BodySlot* body = nullptr;
    int childIndex = -1;
    // Shape, built in world units (scale applied).
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    std::vector<float> heightData;
    uint32_t builtShapeVersion = 0;
    Vec3 builtScale{0.0f};
    bool builtConvex = false;
    Vec3 offset{0.0f};  // the shape's centre in the collider's frame (scaled)
    // Standalone object (static colliders and triggers).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    uint64_t seenVersion = ~0ull;
};

class VehicleRaycaster;

struct BodySlot {
    RigidBody* body = nullptr;
    PhysicsSystem::World* world = nullptr;
    uint32_t id = 0;
    bool live = false;
    bool inWorld = false;
    bool kinematic = false;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderSlot*> children;  // in id order
    bool compoundDirty = true;
    uint64_t writtenVersion = ~0ull;
    Vec3 preVelocity{0.0f};
    // Wheels and the raycast vehicle they make.
    std::vector<WheelCollider*> wheels;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    float lastDt = 0.02f;
};

}  // namespace detail

struct PhysicsSystem::World {
    World();
    ~World();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    Runtime* rt = nullptr;
    bool dirty = true;
    uint32_t nextId = 1;
    std::vector<std::unique_ptr<detail::ColliderSlot>> colliders;
    std::vector<std::unique_ptr<detail::BodySlot>> bodies;
    std::vector<WheelCollider*> wheels;
    std::vector<Collider2D*> colliders2d;

    struct Pair {
        bool trigger = false;
    };
    std::unordered_map<uint64_t, Pair> pairs;    // 3D pairs touching after the last step
    std::unordered_map<uint64_t, bool> pairs2d;  // 2D pairs overlapping after the last step

    // Body plumbing used by the components.
    void addToWorld(detail::BodySlot& b);
    void removeFromWorld(detail::BodySlot& b);
    void applySettings(detail::BodySlot& b);
    void setKinematic(detail::BodySlot& b, bool k);
    btTransform bodyFrame(const detail::BodySlot& b) const;
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    void dropPairsOf(uint32_t id);
};

}  // namespace engine
