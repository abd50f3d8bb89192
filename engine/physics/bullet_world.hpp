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
#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/overlap_2d.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

class Collider;
class Collider2D;
class Component;
struct TypeInfo;
class RigidBody;
class WheelCollider;
class Runtime;
class Transform;

namespace detail {

// Collision groups: who may touch whom. Static-static and static-kinematic pairs never meet.
enum Group : int {
    kStaticGroup = 1 << 6,
    kDynamicGroup = 1 << 7,
    kKinematicGroup = 1 << 8,
    kTriggerStaticGroup = 1 << 9,
    kTriggerBodyGroup = 1 << 10,
    kDebrisGroup = 1 << 11,  // dynamic bodies that never touch one another
};
constexpr int kSolidGroups = kStaticGroup | kDynamicGroup | kKinematicGroup | kDebrisGroup;
constexpr int kAllGroups = kSolidGroups | kTriggerStaticGroup | kTriggerBodyGroup;
int maskOf(int group);

constexpr float kRayLimit = 100000.0f;  // "unlimited" rays stop at 100 km
constexpr float kCollisionSlop = 0.01f;

// What a component is to the physics system, worked out once per type.
enum class PhysicsKind : uint8_t { None, Collider, Body, Wheel, Collider2D };

// Collision object user index: what the user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct BodySlot;

// Bullet's height field, able to say where its surface is under a point: the collision of debris with
// the ground asks it instead of testing every triangle its piece's box overlaps.
class GroundField : public btHeightfieldTerrainShape {
  public:
    GroundField(int columns, int rows, const float* heights, btScalar lo, btScalar hi)
        : btHeightfieldTerrainShape(columns, rows, heights, lo, hi, 1, false) {}
    // The height and upward unit normal of the triangle under `local` (the field's own frame, scaled),
    // the triangle Bullet itself collides with there. False outside the field.
    bool surfaceAt(const btVector3& local, btScalar& height, btVector3& normal) const;
};

// Debris boxes meet a height field by their corners and face centres against the surface under each,
// not by Bullet's box-against-every-triangle test: pieces land in numbers, and each would otherwise
// test a hundred triangles of fine ground. Other bodies keep the exact test.
struct DebrisGround {
    explicit DebrisGround(btCollisionConfiguration& config);
    void install(btCollisionDispatcher& dispatcher);
    struct Create : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* exact = nullptr;  // for everything but debris
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };
    Create boxOnGround, groundUnderBox;
};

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
    float heightLo = 0, heightHi = 0;  // the range a height field's shape was built for
    uint32_t builtShapeVersion = 0;
    Vec3 builtScale{0.0f};
    bool builtConvex = false;
    Vec3 offset{0.0f};  // the shape's centre in the collider's frame (scaled)
    // Standalone object (static colliders and triggers).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    uint64_t seenVersion = ~0ull;
    bool queued = false;  // waits for the next sync
};

// Casts the suspension rays of one vehicle: skips its own chassis and triggers, and remembers which
// collider each wheel stands on (the vehicle casts its wheels in order, once per step).
class VehicleRaycaster : public btVehicleRaycaster {
  public:
    VehicleRaycaster(PhysicsSystem::World& w, const btCollisionObject* chassis) : w_(w), chassis_(chassis) {}
    void beginStep(size_t wheels) {
        hits.assign(wheels, nullptr);
        cursor_ = 0;
    }
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    std::vector<Collider*> hits;

  private:
    PhysicsSystem::World& w_;
    const btCollisionObject* chassis_;
    size_t cursor_ = 0;
};

struct BodySlot {
    RigidBody* body = nullptr;
    PhysicsSystem::World* world = nullptr;
    uint32_t id = 0;
    bool live = false;
    bool inWorld = false;
    bool kinematic = false;
    bool queued = false;  // waits for the next sync
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderSlot*> children;  // in id order
    uint32_t plannedChildren = 0;         // colliders prepared to join it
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

// What a step reports. One contact point (or trigger overlap) of a pair as the manifolds hold it.
enum class Phase : uint8_t { Enter, Stay, Exit };
struct Touch {
    uint64_t key = 0;
    bool trigger = false;
    Collider* a = nullptr;  // the lower id
    Collider* b = nullptr;
    ContactPoint point;  // normal from b toward a
};
// Touches of one pair that lie next to each other in the manifolds' order (a manifold's points), sorted
// as one: far fewer and smaller to sort than the touches themselves.
struct TouchRun {
    uint64_t key;
    uint32_t first, count;  // touches first .. first + count
};
// One notification pair; its contact points are first .. first + count in the world's contact list.
struct Event {
    uint64_t key;
    Phase phase;
    bool trigger;
    Ref<Collider> a, b;
    Vec3 relative;  // b's velocity minus a's
    uint32_t first, count;
};

// Puts Bullet's allocations on a pool that reuses freed blocks; before the first world is built.
void installBulletAllocator();

// ---- shapes ----
Vec3 absScale(const Transform& t);
// Scale read back from a turning hierarchy wobbles in the last bits; only a real change rebuilds a shape.
bool scaleChanged(Vec3 now, Vec3 built);
// A box, sphere or capsule: its shape depends on its size and scale alone (not on where it is placed).
bool primitiveShape(const Collider& c);
// Builds (or rebuilds) a collider's shape in world units. Returns false when it has nothing to build.
bool buildShape(ColliderSlot& s, bool needConvex);
// Copies the region a height field changed in place into its built shape. False when the shape must be
// built again instead (a height left the range the shape was built for).
bool patchHeightField(ColliderSlot& s);
btTransform shapePose(const ColliderSlot& s);
// Is a world point inside a collider's solid? Only solids have an inside; meshes and height fields do not.
bool contains(const ColliderSlot& s, Vec3 p);

// ---- placement (attach and sync) ----
void setPose(btRigidBody& rb, const btTransform& t, bool teleport);
void placeStandalone(PhysicsSystem::World& w, ColliderSlot& s);
void detach(PhysicsSystem::World& w, ColliderSlot& s);
void attach(PhysicsSystem::World& w, ColliderSlot& s);
btTransform childLocal(PhysicsSystem::World& w, const BodySlot& b, const ColliderSlot& s);
void rebuildCompound(PhysicsSystem::World& w, BodySlot& b);
void createBody(PhysicsSystem::World& w, BodySlot& b);

}  // namespace detail

// Lets Bullet pair two proxies as the groups say, except two bodies told to pass through each other.
struct IgnoredPairs : btOverlapFilterCallback {
    std::vector<std::pair<const RigidBody*, const RigidBody*>> pairs;  // each with first < second
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    bool ignored(const RigidBody* a, const RigidBody* b) const;
};

struct PhysicsSystem::World {
    // Scratch lists of the ray queries, kept so a probe every frame costs no allocation. Queries do
    // not nest (no callback runs game code), so one set serves them all.
    std::vector<std::pair<RaycastHit, uint32_t>> rayFound;
    std::vector<RaycastHit> rayOne;
    World();
    ~World();

    IgnoredPairs ignoredPairs;  // before the world: its pair cache asks it until the world is gone
    btDefaultCollisionConfiguration config;
    detail::DebrisGround debrisGround{config};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    Runtime* rt = nullptr;
    uint32_t nextId = 1;
    std::vector<std::unique_ptr<detail::ColliderSlot>> colliders;  // in id order
    std::vector<std::unique_ptr<detail::BodySlot>> bodies;         // in id order
    // Slots of components that went, kept for the next ones to join: a spawn makes no new slot.
    std::vector<std::unique_ptr<detail::ColliderSlot>> freeColliders;
    std::vector<std::unique_ptr<detail::BodySlot>> freeBodies;
    detail::ColliderSlot& slotOf(Collider& c);
    detail::BodySlot& slotOf(RigidBody& rb);
    std::vector<WheelCollider*> wheels;
    Overlap2D overlap2d;

    // What the next sync looks at: only slots something happened to, and the wheels when a wheel or a
    // body changed.
    std::vector<detail::BodySlot*> dirtyBodies;
    std::vector<detail::ColliderSlot*> dirtyColliders;
    bool wheelsDirty = false;
    uint64_t bodySyncs = 0;    // bodies a sync has looked at, for tests and benches
    uint64_t shapeBuilds = 0;  // collider shapes built, likewise
    std::unordered_map<const TypeInfo*, detail::PhysicsKind> kinds;

    struct Pair {
        uint64_t key = 0;
        bool trigger = false;
    };
    std::vector<Pair> pairs;  // 3D pairs touching after the last step, by key

    // Kept from step to step so that a step allocates nothing once they have grown.
    std::vector<Pair> nextPairs;
    std::vector<detail::Touch> touches;
    std::vector<detail::TouchRun> touchRuns;
    std::vector<detail::Event> events;
    std::vector<ContactPoint> contacts;
    Collision collision;
    std::vector<detail::BodySlot*> syncBodies, touched;
    std::vector<detail::ColliderSlot*> syncColliders;
    std::vector<std::vector<WheelCollider*>> wheelSets;
    uint32_t plannedWheels = 0;  // wheels prepared so far

    // Body plumbing used by the components.
    void addToWorld(detail::BodySlot& b);
    void removeFromWorld(detail::BodySlot& b);
    void applySettings(detail::BodySlot& b);
    void setKinematic(detail::BodySlot& b, bool k);
    btTransform bodyFrame(const detail::BodySlot& b) const;
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    void dropPairsOf(uint32_t id);
    detail::ColliderSlot* colliderById(uint32_t id) const;
    detail::PhysicsKind kindOf(Component& c);
    void queue(detail::ColliderSlot& s);
    void queue(detail::BodySlot& b);
    void unqueue(detail::ColliderSlot& s);
    void unqueue(detail::BodySlot& b);
};

}  // namespace engine
