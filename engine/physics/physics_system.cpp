/*
 * Builds and owns the Bullet-backed world behind PhysicsSystem, passes gravity on to it, and
 * answers counts by walking its slots or reading its counters.
 */
#include "engine/physics/physics_system.hpp"

#include "engine/physics/bullet_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

using detail::bt;

namespace {
std::unique_ptr<PhysicsSystem::World> makeWorld() {
    // Runs before the world is constructed, so nothing Bullet allocates for that world predates
    // this call.
    detail::installBulletAllocator();
    return std::make_unique<PhysicsSystem::World>();
}
}  // namespace

PhysicsSystem::PhysicsSystem() : world_(makeWorld()) {}
// Defaulted here because the header only declares World, and unique_ptr needs the full type to
// delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setGravity(Vec3 g) {
    gravity_ = g;
    world_->world.setGravity(bt(g));
    // Bullet's discrete world hands new gravity only to bodies that are awake, so existing bodies
    // that use gravity are set directly too.
    for (auto& b : world_->bodies)
        if (b->rb && b->body->useGravity()) b->rb->setGravity(bt(g));
}

int PhysicsSystem::bodyCount() const {
    int n = 0;
    for (auto& b : world_->bodies) n += b->inWorld;
    return n;
}
uint64_t PhysicsSystem::bodySyncCount() const { return world_->bodySyncs; }
uint64_t PhysicsSystem::shapeBuildCount() const { return world_->shapeBuilds; }
int PhysicsSystem::overlap2DPairCount() const { return world_->overlap2d.pairCount(); }
void PhysicsSystem::setOverlapBroadPhase(bool on) { world_->overlap2d.setBroadPhase(on); }
int PhysicsSystem::staticColliderCount() const {
    int n = 0;
    for (auto& c : world_->colliders) n += c->inWorld && !c->trigger;
    return n;
}
int PhysicsSystem::triggerCount() const {
    int n = 0;
    for (auto& c : world_->colliders) n += c->inWorld && c->trigger;
    return n;
}

}  // namespace engine
