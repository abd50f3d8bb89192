// The Bullet world and the body plumbing the components use.
#include "engine/physics/bullet_world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

using detail::BodySlot;
using detail::bt;
using detail::ColliderSlot;
using detail::quat;
using detail::vec;

namespace detail {

// Bullet makes a pair only when each side's mask accepts the other's group, so the narrower side
// decides. A static collider and a kinematic body never meet, since neither lists the other, and
// debris passes through debris although its mask takes every other group. A change to one case
// therefore usually needs its counterpart changed too.
int maskOf(int group) {
    switch (group) {
        case kStaticGroup:
            return kDynamicGroup | kDebrisGroup | kTriggerBodyGroup;
        case kDynamicGroup:
            return kAllGroups;
        case kDebrisGroup:
            return kAllGroups & ~kDebrisGroup;
        case kKinematicGroup:
            return kDynamicGroup | kDebrisGroup | kTriggerStaticGroup | kTriggerBodyGroup;
        case kTriggerStaticGroup:
            return kDynamicGroup | kDebrisGroup | kKinematicGroup | kTriggerBodyGroup;
        case kTriggerBodyGroup:
            return kAllGroups;
        default:
            return kAllGroups;
    }
}

// Casts one wheel's ray for Bullet's vehicle and also notes which collider it struck in hits, at
// the index given by the order of the casts. Null tells the vehicle that the wheel found no
// ground.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* skip;
        Cb(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestRayResultCallback(a, b), skip(s) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            // The ray belongs to the chassis, so without this test it could report the vehicle's
            // own shapes as ground.
            if (static_cast<const btCollisionObject*>(p->m_clientObject) == skip) return false;
            return ClosestRayResultCallback::needsCollision(p);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a child of a compound, Bullet passes the child's index here. Each accepted hit
            // is nearer than the one before, so the last value stored belongs to the closest hit.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        int child = -1;
    } cb(from, to, chassis_);
    cb.m_collisionFilterGroup = kDynamicGroup;
    cb.m_collisionFilterMask = kSolidGroups;
    w_.world.rayTest(from, to, cb);
    // The cursor moves on even for a miss, so a wheel in the air does not shift the slots of the
    // wheels cast after it. On a miss the slot keeps what it held.
    size_t slot = cursor_++;
    if (!cb.hasHit()) return nullptr;
    if (slot < hits.size()) hits[slot] = w_.colliderOf(cb.m_collisionObject, cb.child);
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

// Bullet derives a kinematic body's velocity from the gap between its interpolation pose and its
// world pose. Without teleport, a move of 0.1 m in a 0.02 s step counts as 5 m/s and pushes what
// it touches; with teleport both poses agree and the jump gives no speed.
void setPose(btRigidBody& rb, const btTransform& t, bool teleport) {
    rb.setWorldTransform(t);
    if (teleport) rb.setInterpolationWorldTransform(t);
}

}  // namespace detail

using detail::setPose;

bool IgnoredPairs::ignored(const RigidBody* a, const RigidBody* b) const {
    // Pairs are matched with the lower address first, so the order of the arguments does not
    // matter, but entries must be stored in that same order to be found.
    if (b < a) std::swap(a, b);
    for (const auto& p : pairs)
        if (p.first == a && p.second == b) return true;
    return false;
}

bool IgnoredPairs::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    // Bullet's own test first: the groups and masks.
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    // The usual case: with nothing ignored, the bodies need not be looked up.
    if (pairs.empty()) return true;
    auto bodyOf = [](btBroadphaseProxy* p) -> const RigidBody* {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        // The user pointer is a BodySlot only for this kind of object; a lone collider carries a
        // ColliderSlot, so it gives null here and its pairs are never ignored.
        if (!o || o->getUserIndex() != detail::kBodyObject) return nullptr;
        return static_cast<const detail::BodySlot*>(o->getUserPointer())->body;
    };
    const RigidBody* ba = bodyOf(a);
    const RigidBody* bb = bodyOf(b);
    return !(ba && bb && ignored(ba, bb));
}

PhysicsSystem::World::World() {
    // Room for a ray through a crowded yard from the start, so a probe that sweeps past more things
    // than before (a machine turning on its stand) still allocates nothing.
    rayFound.reserve(64);
    rayOne.reserve(64);
    world.getPairCache()->setOverlapFilterCallback(&ignoredPairs);
    debrisGround.install(dispatcher);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Same order of operations every run.
    world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    // Room for a busy level from the start, so the first crowded steps do not grow the lists.
    pairs.reserve(256);
    nextPairs.reserve(256);
    touches.reserve(1024);
    touchRuns.reserve(256);
    events.reserve(256);
    contacts.reserve(1024);
    collision.contacts.reserve(64);
    // A ray through a busy site meets a few dozen shapes; the lists grow past that only once.
    rayFound.reserve(256);
    rayOne.reserve(256);
}

PhysicsSystem::World::~World() {
    // Components may be gone already (a runtime freed without shutdown); touch only Bullet objects.
    for (auto& b : bodies) {
        // The world holds raw pointers to actions and bodies, so both are taken out before their
        // owners free them.
        if (b->vehicle) world.removeAction(b->vehicle.get());
        if (b->inWorld) world.removeRigidBody(b->rb.get());
    }
    for (auto& c : colliders)
        if (c->inWorld) world.removeCollisionObject(c->object.get());
}

// Bullet places a body's origin at its centre of mass, so the object's position is shifted by the
// rotated centre. An unrotated object at (2, 0, 0) with its centre at (0, 0.5, 0) gets its Bullet
// origin at (2, 0.5, 0).
btTransform PhysicsSystem::World::bodyFrame(const BodySlot& b) const {
    const Transform& t = b.body->transform();
    Quat r = t.rotation();
    return btTransform(bt(r), bt(t.position() + r * b.body->centerOfMass()));
}

void PhysicsSystem::World::addToWorld(BodySlot& b) {
    if (b.inWorld || !b.rb) return;
    // Kinematic wins over debris. The group is fixed when the body is added, so a change of kind
    // counts only after removing and adding it again.
    int group = b.kinematic          ? detail::kKinematicGroup
                : b.body->isDebris() ? detail::kDebrisGroup
                                     : detail::kDynamicGroup;
    world.addRigidBody(b.rb.get(), group, detail::maskOf(group));
    // Adding a body can hand it the world's gravity, so it is cleared again afterwards.
    if (!b.body->useGravity()) b.rb->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    if (b.vehicle) world.addAction(b.vehicle.get());
}

void PhysicsSystem::World::removeFromWorld(BodySlot& b) {
    if (!b.inWorld) return;
    if (b.vehicle) world.removeAction(b.vehicle.get());
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsSystem::World::applySettings(BodySlot& b) {
    RigidBody& rb = *b.body;
    btRigidBody& body = *b.rb;
    // Bullet reads a mass of 0 as immovable, so a dynamic body keeps at least a tiny one.
    float mass = std::max(rb.mass(), 0.0001f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (b.compound && b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m ball
    }
    body.setMassProps(b.kinematic ? 0 : mass, inertia);
    body.updateInertiaTensor();
    // Our drag takes exp(-drag) of the velocity per second; Bullet keeps (1 - damping) per second.
    body.setDamping(1 - std::exp(-std::max(0.0f, rb.drag())),
                    1 - std::exp(-std::max(0.0f, rb.angularDrag())));
    int flags = body.getFlags();
    if (rb.useGravity())
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        flags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(flags);
    // Bullet stores gravity as a force made from the mass, so this must follow setMassProps.
    body.setGravity(rb.useGravity() ? world.getGravity() : btVector3(0, 0, 0));
    float friction = 0, restitution = 0;
    for (ColliderSlot* c : b.children) {
        friction += c->collider->friction();
        restitution += c->collider->bounciness();
    }
    if (!b.children.empty()) {
        // A body has one surface in Bullet, so its colliders are averaged: frictions 0.2 and 0.6
        // give 0.4. With no colliders the previous values stay.
        body.setFriction(friction / float(b.children.size()));
        body.setRestitution(restitution / float(b.children.size()));
    }
}

void PhysicsSystem::World::setKinematic(BodySlot& b, bool k) {
    if (b.kinematic == k) return;
    bool was = b.inWorld;
    // Taken out first because the collision group is chosen on adding; the body returns at the end
    // only if it was in the world before.
    removeFromWorld(b);
    b.kinematic = k;
    btRigidBody& body = *b.rb;
    int flags = body.getCollisionFlags();
    if (k)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    // Reads the new kinematic flag to choose between zero and real mass, so it must come after the
    // flag is set.
    applySettings(b);
    btTransform t = bodyFrame(b);
    setPose(body, t, true);
    b.writtenVersion = b.body->transform().version();
    // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION. Kinematic bodies and
    // vehicles must not fall asleep.
    if (k || b.vehicle)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else
        body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
    if (was) addToWorld(b);
}

Collider* PhysicsSystem::World::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == detail::kColliderObject)
        return static_cast<const ColliderSlot*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == detail::kBodyObject) {
        auto* b = static_cast<const BodySlot*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < int(b->children.size()))
            return b->children[size_t(childIndex)]->collider;
        // Without a usable child index, a body with one collider is still unambiguous; with
        // several, the answer is null.
        if (b->children.size() == 1) return b->children[0]->collider;
    }
    return nullptr;
}

// A pair's key packs two collider ids, one in each 32-bit half, so the id is compared with both:
// key 0x0000000300000007 goes for id 3 or id 7.
void PhysicsSystem::World::dropPairsOf(uint32_t id) {
    std::erase_if(pairs,
                  [id](const Pair& p) { return uint32_t(p.key >> 32) == id || uint32_t(p.key) == id; });
}

detail::ColliderSlot* PhysicsSystem::World::colliderById(uint32_t id) const {
    // Binary search, so colliders must stay sorted by ascending id.
    auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                               [](const std::unique_ptr<ColliderSlot>& c, uint32_t v) { return c->id < v; });
    return it != colliders.end() && (*it)->id == id ? it->get() : nullptr;
}

void PhysicsSystem::World::queue(ColliderSlot& s) {
    // The flag keeps a slot in the list at most once without searching it.
    if (s.queued) return;
    s.queued = true;
    dirtyColliders.push_back(&s);
}

void PhysicsSystem::World::queue(BodySlot& b) {
    if (b.queued) return;
    b.queued = true;
    dirtyBodies.push_back(&b);
}

// The list holds raw pointers, so a slot must leave it before it is freed.
void PhysicsSystem::World::unqueue(ColliderSlot& s) {
    if (s.queued) std::erase(dirtyColliders, &s);
    s.queued = false;
}

void PhysicsSystem::World::unqueue(BodySlot& b) {
    if (b.queued) std::erase(dirtyBodies, &b);
    b.queued = false;
}

}  // namespace engine
