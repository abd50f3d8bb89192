// Ray casts and overlap tests against the Bullet world.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"

namespace engine {

using detail::BodySlot;
using detail::bt;
using detail::ColliderSlot;
using detail::contains;
using detail::kRayLimit;
using detail::quat;
using detail::vec;

// These three follow collider without a check, so use them only on a hit that a successful cast
// has filled in.
SceneObject& RaycastHit::object() const { return collider->object(); }
const std::string& RaycastHit::tag() const { return collider->object().tag(); }
RigidBody* RaycastHit::rigidbody() const { return collider->attachedRigidbody(); }

// Collects the hits of solid colliders along the ray, nearest first. Bullet reports them in no
// useful order, so they are gathered in rayFound, sorted, then filtered into hits. The list is
// emptied before the early return, so a rejected ray leaves no old results.
void PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                               float maxDistance) {
    hits.clear();
    World& w = *world_;
    if (w.rt) sync(*w.rt);
    float len = glm::length(direction);
    // Too short a direction cannot be normalised. The negated comparison also turns away a NaN
    // distance.
    if (len < 1e-9f || !(maxDistance > 0)) return;
    Vec3 dir = direction / len;
    // The cap keeps an infinite distance out of the end point, where infinity times a zero
    // component would give NaN.
    float dist = std::min(maxDistance, kRayLimit);
    btVector3 from = bt(origin), to = bt(origin + dir * dist);

    struct All : btCollisionWorld::RayResultCallback {
        World* w;
        btVector3 from, to;
        std::vector<std::pair<RaycastHit, uint32_t>>* found;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound, Bullet passes the index of the child in m_triangleIndex; -1 stands
            // for a hit without local shape info.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = w->colliderOf(r.m_collisionObject, child);
            if (!c || !c->slot_) return m_closestHitFraction;
            RaycastHit h;
            h.collider = c;
            h.point = vec(from.lerp(to, r.m_hitFraction));
            // A normal in the object's frame has to be turned into world space by the object's
            // rotation.
            btVector3 n = normalInWorld
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.normal = vec(n.normalized());
            // The fraction runs from 0 to 1 over the whole ray: 0.25 of a 10 unit ray is a
            // distance of 2.5.
            h.distance = float((to - from).length() * r.m_hitFraction);
            found->push_back({h, c->slot_->id});
            return m_closestHitFraction;  // keep looking
        }
    } cb;
    cb.w = &w;
    cb.from = from;
    cb.to = to;
    w.rayFound.clear();
    cb.found = &w.rayFound;
    cb.m_collisionFilterGroup = detail::kDynamicGroup;
    cb.m_collisionFilterMask = detail::kSolidGroups;
    // Triangles facing away from the ray are ignored, so it can leave a mesh from within without a
    // hit.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    w.world.rayTest(from, to, cb);
    // Equal distances fall back to the collider id, which keeps the order repeatable.
    std::sort(w.rayFound.begin(), w.rayFound.end(), [](auto& a, auto& b) {
        return a.first.distance != b.first.distance ? a.first.distance < b.first.distance
                                                    : a.second < b.second;
    });
    for (auto& [h, id] : w.rayFound) {
        (void)id;
        // A collider the ray starts inside is left out altogether, so a cast from within an
        // object's own solid shape does not report that shape.
        if (contains(*h.collider->slot_, origin)) continue;
        // A mesh reports a hit once per triangle at most; a compound child once per ray.
        bool dup = false;
        // A ray through the edge shared by two triangles hits both at one distance and counts
        // once; hits of one mesh at different depths are kept.
        for (auto& k : hits) dup |= k.collider == h.collider && std::fabs(k.distance - h.distance) < 1e-5f;
        if (!dup) hits.push_back(h);
    }
}

// Runs the full cast and takes the first entry, because the start-inside filter applies only after
// all hits are known. On a miss, hit keeps its old value.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    std::vector<RaycastHit>& all = world_->rayOne;
    raycastAll(origin, direction, all, maxDistance);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

// Puts a temporary object with the given shape at the pose and asks Bullet for its contacts. The
// object never joins the world, and the shape only has to live for the call. Results come out in
// id order.
void PhysicsSystem::overlap(void* shapePtr, Vec3 centre, Quat rotation, std::vector<Collider*>& out,
                            bool includeTriggers) {
    out.clear();
    World& w = *world_;
    if (w.rt) sync(*w.rt);
    btCollisionObject probe;
    probe.setCollisionShape(static_cast<btCollisionShape*>(shapePtr));
    probe.setWorldTransform(btTransform(bt(rotation), bt(centre)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        std::vector<ColliderSlot*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // Bullet also reports points that are merely close; a positive distance means a gap.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the probe as either of the two objects.
            const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
            // buildShape() stores the slot in the shape's user pointer, which tells apart the
            // children of a compound.
            auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
            // Triangles of meshes and height fields are temporary shapes: fall back to the object.
            const btCollisionObject* o = other->getCollisionObject();
            if (!s && o->getUserIndex() == detail::kColliderObject)
                s = static_cast<ColliderSlot*>(o->getUserPointer());
            // One collider can yield several contact points but is listed once.
            if (s && std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.m_collisionFilterGroup = detail::kDynamicGroup;
    cb.m_collisionFilterMask = includeTriggers ? detail::kAllGroups : detail::kSolidGroups;
    w.world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    for (ColliderSlot* s : cb.found)
        if (s->collider) out.push_back(s->collider);
}

void PhysicsSystem::overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out,
                                  bool includeTriggers) {
    // A zero or negative radius becomes a tiny probe, which works as a point test.
    btSphereShape shape(std::max(radius, 0.0001f));
    overlap(&shape, centre, Quat(1, 0, 0, 0), out, includeTriggers);
}

void PhysicsSystem::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                               bool includeTriggers) {
    // Signs are dropped and flat sides get a minimum: (-1, 0, 2) becomes (1, 0.0001, 2).
    btBoxShape shape(bt(glm::max(glm::abs(halfExtents), Vec3(0.0001f))));
    overlap(&shape, centre, rotation, out, includeTriggers);
}

namespace physics {
PhysicsSystem* of(const Component& c) { return c.runtime().system<PhysicsSystem>(); }
bool raycast(const Component& from, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    PhysicsSystem* p = of(from);
    // Without a physics system this is a plain miss, and hit is left alone.
    return p && p->raycast(origin, direction, hit, maxDistance);
}
}  // namespace physics

}  // namespace engine
