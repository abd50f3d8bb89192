#pragma once
// The physics world of one runtime (Bullet underneath). Add it to the runtime:
//
//   rt.addSystem(std::make_unique<engine::PhysicsSystem>());
//
// Each physics step (after the fixedUpdate pass) it brings the simulation in line with the scene
// (bodies, compounds, static colliders, triggers, wheels), moves kinematic bodies to their transforms,
// steps the world once by the fixed delta, writes dynamic poses back, then sends trigger and collision
// notifications (3D, then 2D). Notifications go to every live component of the receiving objects (also
// disabled ones, so a component can re-enable itself on a hit); a pair reports at most once per step.
// Everything is walked in the order the system first saw it, so a run is reproducible.
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/system.hpp"

namespace engine {

class Collider;
class RigidBody;
class Runtime;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the scene changes; do not keep across frames
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
    SceneObject& object() const;
    const std::string& tag() const;
    RigidBody* rigidbody() const;
};

constexpr float kUnlimited = std::numeric_limits<float>::infinity();

class PhysicsSystem : public System {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    // ---- queries. Colliders added or enabled since the last step are placed first; poses are those of
    // the last step (static and kinematic ones move at the next step). Ray casts skip triggers and any
    // collider the ray starts inside; the direction need not be normalised. ----
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kUnlimited);
    // Every hit along the ray, nearest first.
    void raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                    float maxDistance = kUnlimited);
    // Colliders touching or inside the shape, in the order the system first saw them.
    void overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out, bool includeTriggers = true);
    void overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                    bool includeTriggers = true);

    // Two bodies that pass through each other (a towed trailer and what tows it), or meet again. Held
    // until either body goes.
    void ignoreCollision(RigidBody& a, RigidBody& b, bool ignore = true);
    bool collisionIgnored(const RigidBody& a, const RigidBody& b) const;

    // Brings the simulation in line with the scene now (otherwise done at the next step).
    void sync(Runtime& rt);

    // Counts, for tests and statistics.
    int bodyCount() const;
    int staticColliderCount() const;
    int triggerCount() const;
    // Bodies the syncs have looked at so far: only those something happened to.
    uint64_t bodySyncCount() const;
    // Collider shapes built so far (a changed size, scale or mesh builds one again).
    uint64_t shapeBuildCount() const;
    // Colliders and bodies the system keeps a slot for: those in the world, those prepared to join it
    // (kept copies), and the disabled ones.
    size_t slotCount() const;
    // 2D pairs overlapping after the last step.
    int overlap2DPairCount() const;
    // The 2D check sorts colliders along X and tests only neighbours (on by default); off, it tests
    // every pair, the reference the sorted check is held to.
    void setOverlapBroadPhase(bool on);

    // ---- System ----
    void physicsStep(Runtime& rt, float dt) override;
    void hierarchyChanged(SceneObject& o) override;
    void prepare(SceneObject& o) override;
    void objectDestroyed(SceneObject& o) override;
    void componentDestroyed(Component& c) override;

    // Used by the components.
    struct World;
    World& world() { return *world_; }

  private:
    void overlap(void* shape, Vec3 centre, Quat rotation, std::vector<Collider*>& out, bool includeTriggers);
    std::unique_ptr<World> world_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
};

// Shorthands for game code: the physics system of a component's runtime.
namespace physics {
PhysicsSystem* of(const Component& c);
bool raycast(const Component& from, Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = kUnlimited);
}  // namespace physics

}  // namespace engine
