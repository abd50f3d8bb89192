/*
 * Creates the physics world and offers its global settings and counts. Gravity and ignored pairs
 * are stored here and also passed on to bodies already simulated, so a change needs no sync. The
 * counts read the slot lists that the scene callbacks and sync maintain.
 */
#include "engine/physics/physics_system.hpp"

#include <algorithm>

#include "engine/physics/bullet_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

using detail::bt;

namespace {
// The allocator has to be in place before the world is built, because the Bullet objects in it
// allocate memory.
std::unique_ptr<PhysicsSystem::World> makeWorld() {
    detail::installBulletAllocator();
    return std::make_unique<PhysicsSystem::World>();
}
}  // namespace

PhysicsSystem::PhysicsSystem() : world_(makeWorld()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setGravity(Vec3 g) {
    gravity_ = g;
    world_->world.setGravity(bt(g));
    // Bullet's world setter does not reach bodies that are asleep or outside the world, so those
    // using gravity are set here too.
    for (auto& b : world_->bodies)
        if (b->rb && b->body->useGravity()) b->rb->setGravity(bt(g));
}

void PhysicsSystem::ignoreCollision(RigidBody& a, RigidBody& b, bool ignore) {
    if (&a == &b) return;
    World& w = *world_;
    // Ordering by address gives a pair one form, whichever body is named first.
    const RigidBody* lo = std::min(&a, &b);
    const RigidBody* hi = std::max(&a, &b);
    auto& pairs = w.ignoredPairs.pairs;
    const bool was = w.ignoredPairs.ignored(lo, hi);
    // Stops the same pair from being stored twice.
    if (was == ignore) return;
    if (ignore)
        pairs.emplace_back(lo, hi);
    else
        std::erase(pairs, std::pair<const RigidBody*, const RigidBody*>(lo, hi));
    detail::BodySlot* sa = a.slot_;
    detail::BodySlot* sb = b.slot_;
    if (!sa || !sb || !sa->inWorld || !sb->inWorld) return;  // the filter is asked when they join
    if (ignore) {
        // A pair Bullet found already would keep touching: take it out now.
        w.world.getPairCache()->removeOverlappingPair(sa->rb->getBroadphaseHandle(),
                                                      sb->rb->getBroadphaseHandle(), &w.dispatcher);
    } else {
        // Rejoining lets the broadphase find them touching again.
        w.removeFromWorld(*sa);
        w.addToWorld(*sa);
    }
}

bool PhysicsSystem::collisionIgnored(const RigidBody& a, const RigidBody& b) const {
    return world_->ignoredPairs.ignored(&a, &b);
}

int PhysicsSystem::bodyCount() const {
    int n = 0;
    for (auto& b : world_->bodies) n += b->inWorld;
    return n;
}
uint64_t PhysicsSystem::bodySyncCount() const { return world_->bodySyncs; }
size_t PhysicsSystem::slotCount() const { return world_->colliders.size() + world_->bodies.size(); }

uint64_t PhysicsSystem::shapeBuildCount() const { return world_->shapeBuilds; }
int PhysicsSystem::overlap2DPairCount() const { return world_->overlap2d.pairCount(); }
void PhysicsSystem::setOverlapBroadPhase(bool on) { world_->overlap2d.setBroadPhase(on); }
// Solid colliders inside a body's compound do not have inWorld set, so this counts just those
// standing alone.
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
