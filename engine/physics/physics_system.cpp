#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

using detail::BodySlot;
using detail::bt;
using detail::ColliderSlot;
using detail::quat;
using detail::vec;

namespace detail {

int maskOf(int group) {
    switch (group) {
        case kStaticGroup:
            return kDynamicGroup | kTriggerBodyGroup;
        case kDynamicGroup:
            return kAllGroups;
        case kKinematicGroup:
            return kDynamicGroup | kTriggerStaticGroup | kTriggerBodyGroup;
        case kTriggerStaticGroup:
            return kDynamicGroup | kKinematicGroup | kTriggerBodyGroup;
        case kTriggerBodyGroup:
            return kAllGroups;
        default:
            return kAllGroups;
    }
}

// Casts the suspension rays of one vehicle: skips its own chassis and triggers, and remembers which
// collider each wheel stands on (the vehicle casts its wheels in order, once per step).
class VehicleRaycaster : public btVehicleRaycaster {
  public:
    VehicleRaycaster(PhysicsSystem::World& w, const btCollisionObject* chassis) : w_(w), chassis_(chassis) {}
    void beginStep(size_t wheels) {
        hits.assign(wheels, nullptr);
        cursor_ = 0;
    }
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Cb : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* skip;
            Cb(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), skip(s) {}
            bool needsCollision(btBroadphaseProxy* p) const override {
                if (static_cast<const btCollisionObject*>(p->m_clientObject) == skip) return false;
                return ClosestRayResultCallback::needsCollision(p);
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
                child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            }
            int child = -1;
        } cb(from, to, chassis_);
        cb.m_collisionFilterGroup = kDynamicGroup;
        cb.m_collisionFilterMask = kSolidGroups;
        w_.world.rayTest(from, to, cb);
        size_t slot = cursor_++;
        if (!cb.hasHit()) return nullptr;
        if (slot < hits.size()) hits[slot] = w_.colliderOf(cb.m_collisionObject, cb.child);
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
    std::vector<Collider*> hits;

  private:
    PhysicsSystem::World& w_;
    const btCollisionObject* chassis_;
    size_t cursor_ = 0;
};

}  // namespace detail

namespace {

constexpr float kRayLimit = 100000.0f;  // "unlimited" rays stop at 100 km
constexpr float kCollisionSlop = 0.01f;

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

Vec3 absScale(const Transform& t) {
    Vec3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

float maxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The centre offset a collider's shape sits at, in its object's frame, scaled.
Vec3 scaledCentre(const Collider& c, Vec3 scale) {
    Vec3 centre{0.0f};
    if (auto* b = dynamic_cast<const BoxCollider*>(&c))
        centre = b->center();
    else if (auto* s = dynamic_cast<const SphereCollider*>(&c))
        centre = s->center();
    else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c))
        centre = k->center();
    else if (auto* h = dynamic_cast<const HeightFieldCollider*>(&c)) {
        // Bullet centres a height field on its bounds; ours starts at the object.
        const auto& hs = h->heights();
        float lo = 0, hi = 0;
        if (!hs.empty()) {
            lo = *std::min_element(hs.begin(), hs.end()) * h->size().y;
            hi = *std::max_element(hs.begin(), hs.end()) * h->size().y;
        }
        return Vec3(h->size().x * 0.5f * scale.x, (lo + hi) * 0.5f * scale.y, h->size().z * 0.5f * scale.z);
    }
    return centre * scale;
}

btTransform shapePose(const ColliderSlot& s) {
    const Transform& t = s.collider->transform();
    Quat r = t.rotation();
    Vec3 p = t.position() + r * s.offset;
    return btTransform(bt(r), bt(p));
}

// Is a world point inside a collider's solid? Only solids have an inside; meshes and height fields do not.
bool contains(const ColliderSlot& s, Vec3 p) {
    if (!s.shape) return false;
    btVector3 l = shapePose(s).invXform(bt(p));
    const float eps = 1e-4f;
    if (auto* c = dynamic_cast<const BoxCollider*>(s.collider)) {
        (void)c;
        auto* box = static_cast<const btBoxShape*>(s.shape.get());
        btVector3 h = box->getHalfExtentsWithMargin();
        return std::fabs(l.x()) <= h.x() + eps && std::fabs(l.y()) <= h.y() + eps &&
               std::fabs(l.z()) <= h.z() + eps;
    }
    if (dynamic_cast<const SphereCollider*>(s.collider)) {
        auto* sph = static_cast<const btSphereShape*>(s.shape.get());
        return l.length() <= sph->getRadius() + eps;
    }
    if (auto* k = dynamic_cast<const CapsuleCollider*>(s.collider)) {
        auto* cap = static_cast<const btCapsuleShape*>(s.shape.get());
        int axis = std::clamp(k->direction(), 0, 2);
        float half = cap->getHalfHeight();
        btVector3 q = l;
        q[axis] = std::clamp(float(q[axis]), -half, half);
        return (l - q).length() <= cap->getRadius() + eps;
    }
    if (auto* m = dynamic_cast<const MeshCollider*>(s.collider); m && s.builtConvex) {
        auto* hull = static_cast<const btConvexHullShape*>(s.shape.get());
        // Inside a hull: the support point in every face direction lies beyond p. Approximate with the
        // directions to the hull's own points, which is exact enough for a start-inside test.
        btVector3 centre(0, 0, 0);
        int n = hull->getNumPoints();
        if (n == 0) return false;
        for (int i = 0; i < n; ++i) centre += hull->getUnscaledPoints()[i] * hull->getLocalScaling();
        centre /= btScalar(n);
        btVector3 d = l - centre;
        if (d.length2() < 1e-12f) return true;
        btVector3 far = hull->localGetSupportingVertexWithoutMargin(d.normalized());
        return (far - centre).dot(d.normalized()) >= d.length() - eps;
    }
    return false;
}

// Builds (or rebuilds) a collider's shape in world units. Returns false when it has nothing to build.
bool buildShape(ColliderSlot& s, bool needConvex) {
    Collider& c = *s.collider;
    Vec3 scale = absScale(c.transform());
    s.builtScale = scale;
    s.builtShapeVersion = c.shapeVersion_;
    s.builtConvex = false;
    s.shape.reset();
    s.mesh.reset();
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 h = glm::max(glm::abs(b->size()) * scale * 0.5f, Vec3(0.001f));
        auto* box = new btBoxShape(bt(h));
        // A margin inside the box keeps its outer size exact.
        box->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
        s.shape.reset(box);
    } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
        s.shape.reset(new btSphereShape(std::max(0.001f, sp->radius() * maxOf(scale))));
    } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
        int axis = std::clamp(k->direction(), 0, 2);
        float radialScale = 0, axialScale = scale[axis];
        for (int i = 0; i < 3; ++i)
            if (i != axis) radialScale = std::max(radialScale, scale[i]);
        float r = std::max(0.001f, k->radius() * radialScale);
        float body = std::max(0.0f, k->height() * axialScale - 2 * r);
        if (axis == 0)
            s.shape.reset(new btCapsuleShapeX(r, body));
        else if (axis == 2)
            s.shape.reset(new btCapsuleShapeZ(r, body));
        else
            s.shape.reset(new btCapsuleShape(r, body));
    } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
        const auto& v = m->vertices();
        if (v.empty()) return false;
        if (needConvex || m->convex()) {
            auto* hull = new btConvexHullShape();
            for (Vec3 p : v) hull->addPoint(bt(p * scale), false);
            hull->recalcLocalAabb();
            s.shape.reset(hull);
            s.builtConvex = true;
        } else {
            const auto& idx = m->indices();
            if (idx.size() < 3) return false;
            s.meshVertices.clear();
            for (Vec3 p : v) {
                Vec3 q = p * scale;
                s.meshVertices.insert(s.meshVertices.end(), {q.x, q.y, q.z});
            }
            s.meshIndices.clear();
            for (int i : idx) s.meshIndices.push_back(std::clamp(i, 0, int(v.size()) - 1));
            s.mesh = std::make_unique<btTriangleIndexVertexArray>(
                int(s.meshIndices.size() / 3), s.meshIndices.data(), int(3 * sizeof(int)), int(v.size()),
                s.meshVertices.data(), int(3 * sizeof(float)));
            s.shape.reset(new btBvhTriangleMeshShape(s.mesh.get(), true));
        }
    } else if (auto* h = dynamic_cast<HeightFieldCollider*>(&c)) {
        int nx = h->samplesX(), nz = h->samplesZ();
        if (nx < 2 || nz < 2 || int(h->heights().size()) < nx * nz) return false;
        s.heightData.resize(size_t(nx) * nz);
        float lo = 1e30f, hi = -1e30f;
        for (size_t i = 0; i < s.heightData.size(); ++i) {
            s.heightData[i] = h->heights()[i] * h->size().y * scale.y;
            lo = std::min(lo, s.heightData[i]);
            hi = std::max(hi, s.heightData[i]);
        }
        if (hi - lo < 1e-4f) hi = lo + 1e-4f;
        auto* field = new btHeightfieldTerrainShape(nx, nz, s.heightData.data(), lo, hi, 1, false);
        field->setLocalScaling(
            btVector3(h->size().x * scale.x / float(nx - 1), 1.0f, h->size().z * scale.z / float(nz - 1)));
        s.shape.reset(field);
    } else {
        return false;
    }
    s.offset = scaledCentre(c, scale);
    s.shape->setUserPointer(&s);
    return true;
}

RigidBody* nearestBody(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<RigidBody>(); rb && rb->alive()) return rb;
    return nullptr;
}

void setPose(btRigidBody& rb, const btTransform& t, bool teleport) {
    rb.setWorldTransform(t);
    if (teleport) rb.setInterpolationWorldTransform(t);
}

}  // namespace

// ---------------------------------------------------------------- World

PhysicsSystem::World::World() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Same order of operations every run.
    world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
}

PhysicsSystem::World::~World() {
    // Components may be gone already (a runtime freed without shutdown); touch only Bullet objects.
    for (auto& b : bodies) {
        if (b->vehicle) world.removeAction(b->vehicle.get());
        if (b->inWorld) world.removeRigidBody(b->rb.get());
    }
    for (auto& c : colliders)
        if (c->inWorld) world.removeCollisionObject(c->object.get());
}

btTransform PhysicsSystem::World::bodyFrame(const BodySlot& b) const {
    const Transform& t = b.body->transform();
    Quat r = t.rotation();
    return btTransform(bt(r), bt(t.position() + r * b.body->centerOfMass()));
}

void PhysicsSystem::World::addToWorld(BodySlot& b) {
    if (b.inWorld || !b.rb) return;
    int group = b.kinematic ? detail::kKinematicGroup : detail::kDynamicGroup;
    world.addRigidBody(b.rb.get(), group, detail::maskOf(group));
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
    body.setGravity(rb.useGravity() ? world.getGravity() : btVector3(0, 0, 0));
    float friction = 0, restitution = 0;
    for (ColliderSlot* c : b.children) {
        friction += c->collider->friction();
        restitution += c->collider->bounciness();
    }
    if (!b.children.empty()) {
        body.setFriction(friction / float(b.children.size()));
        body.setRestitution(restitution / float(b.children.size()));
    }
}

void PhysicsSystem::World::setKinematic(BodySlot& b, bool k) {
    if (b.kinematic == k) return;
    bool was = b.inWorld;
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
    applySettings(b);
    btTransform t = bodyFrame(b);
    setPose(body, t, true);
    b.writtenVersion = b.body->transform().version();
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
        if (b->children.size() == 1) return b->children[0]->collider;
    }
    return nullptr;
}

void PhysicsSystem::World::dropPairsOf(uint32_t id) {
    for (auto it = pairs.begin(); it != pairs.end();)
        if (uint32_t(it->first >> 32) == id || uint32_t(it->first) == id)
            it = pairs.erase(it);
        else
            ++it;
}

// ---------------------------------------------------------------- PhysicsSystem

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<World>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setGravity(Vec3 g) {
    gravity_ = g;
    world_->world.setGravity(bt(g));
    for (auto& b : world_->bodies)
        if (b->rb && b->body->useGravity()) b->rb->setGravity(bt(g));
}

int PhysicsSystem::bodyCount() const {
    int n = 0;
    for (auto& b : world_->bodies) n += b->inWorld;
    return n;
}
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

void PhysicsSystem::hierarchyChanged(SceneObject& o) {
    World& w = *world_;
    w.rt = &o.runtime();
    w.dirty = true;
    auto scan = [&](auto& self, SceneObject& x) -> void {
        for (auto& up : x.components()) {
            Component* c = up.get();
            if (!c->alive()) continue;
            if (auto* col = dynamic_cast<Collider*>(c)) {
                if (!col->slot_) {
                    auto s = std::make_unique<ColliderSlot>();
                    s->collider = col;
                    s->world = &w;
                    s->id = w.nextId++;
                    col->slot_ = s.get();
                    w.colliders.push_back(std::move(s));
                }
            } else if (auto* rb = dynamic_cast<RigidBody*>(c)) {
                if (!rb->slot_) {
                    auto s = std::make_unique<BodySlot>();
                    s->body = rb;
                    s->world = &w;
                    s->id = w.nextId++;
                    rb->slot_ = s.get();
                    w.bodies.push_back(std::move(s));
                }
            } else if (auto* wc = dynamic_cast<WheelCollider*>(c)) {
                if (!wc->known_) {
                    wc->known_ = true;
                    w.wheels.push_back(wc);
                }
            } else if (auto* c2 = dynamic_cast<Collider2D*>(c)) {
                if (!c2->id_) {
                    c2->id_ = w.nextId++;
                    w.colliders2d.push_back(c2);
                }
            }
        }
        for (Transform* ch : x.transform().children()) self(self, ch->object());
    };
    scan(scan, o);
}

void PhysicsSystem::objectDestroyed(SceneObject&) { world_->dirty = true; }

void PhysicsSystem::componentDestroyed(Component& c) {
    World& w = *world_;
    w.dirty = true;
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        ColliderSlot* s = col->slot_;
        if (!s) return;
        if (s->inWorld) w.world.removeCollisionObject(s->object.get());
        s->inWorld = false;
        if (BodySlot* b = s->body) {
            auto& ch = b->children;
            ch.erase(std::remove(ch.begin(), ch.end(), s), ch.end());
            b->compoundDirty = true;
            // The compound points at this shape: take it out now.
            if (b->compound) {
                b->compound->removeChildShape(s->shape.get());
                for (size_t i = 0; i < ch.size(); ++i) ch[i]->childIndex = int(i);
            }
        }
        w.dropPairsOf(s->id);
        col->slot_ = nullptr;
        std::erase_if(w.colliders, [s](auto& p) { return p.get() == s; });
    } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
        BodySlot* b = rb->slot_;
        if (!b) return;
        w.removeFromWorld(*b);
        for (auto& cs : w.colliders)
            if (cs->body == b) {
                cs->body = nullptr;
                cs->live = false;  // placed again at the next sync
                if (cs->inWorld) w.world.removeCollisionObject(cs->object.get());
                cs->inWorld = false;
                w.dropPairsOf(cs->id);
            }
        for (WheelCollider* wc : b->wheels)
            if (wc) wc->body_ = nullptr;
        rb->slot_ = nullptr;
        std::erase_if(w.bodies, [b](auto& p) { return p.get() == b; });
    } else if (auto* wc = dynamic_cast<WheelCollider*>(&c)) {
        std::erase(w.wheels, wc);
        for (auto& b : w.bodies)
            if (std::find(b->wheels.begin(), b->wheels.end(), wc) != b->wheels.end()) {
                std::erase(b->wheels, wc);
                b->wheels.push_back(nullptr);  // forces a rebuild at the next sync
            }
    } else if (auto* c2 = dynamic_cast<Collider2D*>(&c)) {
        std::erase(w.colliders2d, c2);
        uint32_t id = c2->id_;
        for (auto it = w.pairs2d.begin(); it != w.pairs2d.end();)
            if (uint32_t(it->first >> 32) == id || uint32_t(it->first) == id)
                it = w.pairs2d.erase(it);
            else
                ++it;
    }
}

// ---------------------------------------------------------------- sync

namespace {

void placeStandalone(PhysicsSystem::World& w, ColliderSlot& s) {
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserIndex(detail::kColliderObject);
        s.object->setUserPointer(&s);
    }
    s.object->setCollisionShape(s.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    // Triggers stay awake so they see sleeping bodies.
    s.object->forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.object->setFriction(s.collider->friction());
    s.object->setRestitution(s.collider->bounciness());
    s.object->setWorldTransform(shapePose(s));
    int group =
        s.trigger ? (s.body ? detail::kTriggerBodyGroup : detail::kTriggerStaticGroup) : detail::kStaticGroup;
    w.world.addCollisionObject(s.object.get(), group, detail::maskOf(group));
    s.inWorld = true;
    s.seenVersion = s.collider->transform().version();
}

void detach(PhysicsSystem::World& w, ColliderSlot& s) {
    if (s.inWorld) w.world.removeCollisionObject(s.object.get());
    s.inWorld = false;
    if (s.body && !s.trigger) {
        std::erase(s.body->children, &s);
        s.body->compoundDirty = true;
    }
    s.childIndex = -1;
    w.dropPairsOf(s.id);
}

void attach(PhysicsSystem::World& w, ColliderSlot& s) {
    if (!s.live) return;
    bool inCompound = s.body && !s.trigger;
    bool needConvex = inCompound;
    if (!buildShape(s, needConvex)) return;
    if (inCompound) {
        auto& ch = s.body->children;
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &s, [](auto* a, auto* b) { return a->id < b->id; }),
                  &s);
        s.body->compoundDirty = true;
    } else {
        placeStandalone(w, s);
    }
}

btTransform childLocal(PhysicsSystem::World& w, const BodySlot& b, const ColliderSlot& s) {
    return w.bodyFrame(b).inverseTimes(shapePose(s));
}

void rebuildCompound(PhysicsSystem::World& w, BodySlot& b) {
    bool was = b.inWorld;
    w.removeFromWorld(b);
    b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderSlot& s = *b.children[i];
        if (!s.shape) buildShape(s, true);
        s.childIndex = int(i);
        b.compound->addChildShape(childLocal(w, b, s), s.shape.get());
        s.seenVersion = s.collider->transform().version();
    }
    b.rb->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get());
    w.applySettings(b);
    b.compoundDirty = false;
    if (was) w.addToWorld(b);
}

void createBody(PhysicsSystem::World& w, BodySlot& b) {
    RigidBody& rb = *b.body;
    b.kinematic = rb.isKinematic();
    btRigidBody::btRigidBodyConstructionInfo ci(b.kinematic ? 0 : std::max(rb.mass(), 0.0001f), nullptr,
                                                &b.empty);
    ci.m_startWorldTransform = w.bodyFrame(b);
    b.rb = std::make_unique<btRigidBody>(ci);
    b.rb->setUserIndex(detail::kBodyObject);
    b.rb->setUserPointer(&b);
    if (b.kinematic) {
        b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.rb->setLinearVelocity(bt(rb.pendingVelocity_));
        b.rb->setAngularVelocity(bt(rb.pendingAngular_ * kDeg2Rad));
        b.rb->applyCentralForce(bt(rb.pendingForce_));
    }
    rb.pendingForce_ = Vec3(0.0f);
    b.writtenVersion = rb.transform().version();
    b.compoundDirty = true;
}

}  // namespace

void PhysicsSystem::sync(Runtime& rt) {
    World& w = *world_;
    w.rt = &rt;
    if (!w.dirty) return;
    w.dirty = false;
    // Bodies first: colliders need to know which bodies are live.
    for (auto& bp : w.bodies) {
        BodySlot& b = *bp;
        bool live = b.body->object().activeInHierarchy() && b.body->alive();
        if (!b.rb) createBody(w, b);
        if (live != b.live) {
            b.live = live;
            if (!live) w.removeFromWorld(b);
        }
    }
    for (auto& cp : w.colliders) {
        ColliderSlot& s = *cp;
        bool live = s.collider->isActiveAndEnabled();
        BodySlot* body = nullptr;
        if (live)
            if (RigidBody* rb = nearestBody(s.collider->object()); rb && rb->slot_ && rb->slot_->live)
                body = rb->slot_;
        bool trigger = s.collider->isTrigger();
        if (live == s.live && body == s.body && trigger == s.trigger) continue;
        detach(w, s);
        s.live = live;
        s.body = body;
        s.trigger = trigger;
        attach(w, s);
    }
    // Wheels join the nearest live body.
    std::vector<std::vector<WheelCollider*>> wheelSets(w.bodies.size());
    for (WheelCollider* wc : w.wheels) {
        if (!wc->isActiveAndEnabled()) continue;
        RigidBody* rb = nearestBody(wc->object());
        if (!rb || !rb->slot_ || !rb->slot_->live) continue;
        for (size_t i = 0; i < w.bodies.size(); ++i)
            if (w.bodies[i].get() == rb->slot_) wheelSets[i].push_back(wc);
    }
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        BodySlot& b = *w.bodies[i];
        if (b.compoundDirty) rebuildCompound(w, b);
        if (wheelSets[i] != b.wheels) {
            for (WheelCollider* wc : b.wheels)
                if (wc) wc->body_ = nullptr;
            b.wheels = wheelSets[i];
            bool was = b.inWorld;
            w.removeFromWorld(b);
            b.vehicle.reset();
            b.raycaster.reset();
            if (!b.wheels.empty()) {
                b.raycaster = std::make_unique<detail::VehicleRaycaster>(w, b.rb.get());
                b.vehicle = std::make_unique<btRaycastVehicle>(b.tuning, b.rb.get(), b.raycaster.get());
                b.vehicle->setCoordinateSystem(0, 1, 2);
                float mass = std::max(b.body->mass(), 0.0001f);
                btTransform frame = w.bodyFrame(b);
                for (size_t k = 0; k < b.wheels.size(); ++k) {
                    WheelCollider& wc = *b.wheels[k];
                    const Transform& t = wc.transform();
                    btVector3 at = frame.invXform(bt(t.position() + t.rotation() * wc.center));
                    btWheelInfo& info = b.vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                            std::max(0.01f, wc.suspensionDistance),
                                                            std::max(0.01f, wc.radius), b.tuning, at.z() > 0);
                    info.m_suspensionStiffness = wc.suspensionSpring / mass;
                    info.m_wheelsDampingCompression = wc.suspensionDamper / mass;
                    info.m_wheelsDampingRelaxation = wc.suspensionDamper / mass;
                    info.m_frictionSlip = wc.friction;
                    info.m_rollInfluence = wc.rollInfluence;
                    info.m_maxSuspensionTravelCm = std::max(0.01f, wc.suspensionDistance) * 100.0f;
                    info.m_maxSuspensionForce = mass * 100.0f;
                    wc.body_ = &b;
                    wc.index_ = int(k);
                }
                b.rb->forceActivationState(DISABLE_DEACTIVATION);
            } else if (!b.kinematic) {
                b.rb->forceActivationState(ACTIVE_TAG);
            }
            if (was || b.live) w.addToWorld(b);
        }
        if (b.live && !b.inWorld) w.addToWorld(b);
    }
}

void WheelCollider::rebuild() {
    if (body_) {
        // Dropping the set makes the next sync build the vehicle again.
        body_->wheels.push_back(nullptr);
        body_->world->dirty = true;
    }
}

// ---------------------------------------------------------------- step

namespace {

// Keeps a standalone collider or a compound child where its transform is; rebuilds a shape whose size
// or scale changed. Returns true when a compound child moved.
bool followTransform(PhysicsSystem::World& w, ColliderSlot& s) {
    const Transform& t = s.collider->transform();
    uint64_t v = t.version();
    bool shapeChanged = s.builtShapeVersion != s.collider->shapeVersion_;
    if (v == s.seenVersion && !shapeChanged) return false;
    s.seenVersion = v;
    if (!shapeChanged && absScale(t) != s.builtScale) shapeChanged = true;
    if (shapeChanged) {
        if (s.body && !s.trigger) {
            s.body->compoundDirty = true;
            return false;
        }
        bool was = s.inWorld;
        if (was) w.world.removeCollisionObject(s.object.get());
        s.inWorld = false;
        if (buildShape(s, false) && was) placeStandalone(w, s);
        return false;
    }
    if (s.body && !s.trigger) {
        btTransform local = childLocal(w, *s.body, s);
        btCompoundShape& c = *s.body->compound;
        const btTransform& old = c.getChildTransform(s.childIndex);
        if ((old.getOrigin() - local.getOrigin()).length2() < 1e-12f &&
            old.getRotation().dot(local.getRotation()) > 1 - 1e-9f)
            return false;
        c.updateChildTransform(s.childIndex, local, false);
        return true;
    }
    if (s.inWorld) {
        s.object->setWorldTransform(shapePose(s));
        w.world.updateSingleAabb(s.object.get());
    }
    return false;
}

void beforeStep(PhysicsSystem::World& w, float dt) {
    for (auto& cp : w.colliders) {
        ColliderSlot& s = *cp;
        if (s.live && s.shape && (!s.body || s.trigger)) followTransform(w, s);
    }
    for (auto& bp : w.bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        uint64_t v = b.body->transform().version();
        if (v != b.writtenVersion) {
            // Moved from outside: kinematic bodies follow (Bullet derives their velocity), dynamic ones jump.
            setPose(rb, w.bodyFrame(b), !b.kinematic);
            if (!b.kinematic) rb.activate(true);
            b.writtenVersion = v;
        }
        bool moved = false;
        for (ColliderSlot* s : b.children) moved |= followTransform(w, *s);
        if (b.compoundDirty)
            rebuildCompound(w, b);
        else if (moved) {
            b.compound->recalculateLocalAabb();
            w.world.updateSingleAabb(&rb);
        }
        b.preVelocity = vec(rb.getLinearVelocity());
        if (b.vehicle) {
            b.raycaster->beginStep(b.wheels.size());
            for (size_t i = 0; i < b.wheels.size(); ++i) {
                WheelCollider* wc = b.wheels[i];
                if (!wc) continue;
                float r = std::max(0.01f, wc->radius);
                bool braking = wc->brakeTorque > 0;
                b.vehicle->applyEngineForce(braking ? 0 : wc->motorTorque / r, int(i));
                b.vehicle->setBrake(braking ? wc->brakeTorque / r * dt : 0, int(i));
                b.vehicle->setSteeringValue(wc->steerAngle * kDeg2Rad, int(i));
            }
        }
        b.lastDt = dt;
    }
}

void afterStep(PhysicsSystem::World& w) {
    for (auto& bp : w.bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        if (!b.kinematic && rb.isActive()) {
            const btTransform& t = rb.getWorldTransform();
            Quat r = quat(t.getRotation());
            Transform& tr = b.body->transform();
            tr.setPositionAndRotation(vec(t.getOrigin()) - r * b.body->centerOfMass(), r);
            b.writtenVersion = tr.version();
        }
        if (b.vehicle) {
            for (int i = 0; i < b.vehicle->getNumWheels(); ++i) {
                WheelCollider* wc = b.wheels[size_t(i)];
                if (!wc) continue;
                const btWheelInfo& info = b.vehicle->getWheelInfo(i);
                wc->grounded_ = info.m_raycastInfo.m_isInContact;
                wc->hit_.point = vec(info.m_raycastInfo.m_contactPointWS);
                wc->hit_.normal = vec(info.m_raycastInfo.m_contactNormalWS);
                wc->hit_.force = info.m_wheelsSuspensionForce;
                wc->hit_.collider = wc->grounded_ && size_t(i) < b.raycaster->hits.size()
                                        ? b.raycaster->hits[size_t(i)]
                                        : nullptr;
                wc->rotation_ = info.m_rotation * kRad2Deg;
                wc->rpm_ = info.m_deltaRotation / std::max(1e-6f, b.lastDt) * 60.0f / (2.0f * 3.14159265f);
                b.vehicle->updateWheelTransform(i, false);
                const btTransform& wt = b.vehicle->getWheelTransformWS(i);
                wc->worldPos_ = vec(wt.getOrigin());
                wc->worldRot_ = quat(wt.getRotation());
            }
        }
    }
}

BodySlot* bodyOf(const Collider& c) {
    auto* s = c.slot_ ? c.slot_ : nullptr;
    return s ? s->body : nullptr;
}

// Every live component of an object, also disabled ones.
template <class F>
void toComponents(SceneObject& o, F&& f) {
    Ref<SceneObject> keep(&o);
    for (size_t i = 0; keep && i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->alive()) f(*c);
    }
}

// The objects one side's notifications go to: the collider's, then its body's when that is another.
template <class F>
void toSide(Collider& self, F&& f) {
    Ref<SceneObject> own(&self.object());
    SceneObject* bodyObject = nullptr;
    if (BodySlot* b = bodyOf(self)) bodyObject = &b->body->object();
    Ref<SceneObject> bodyRef(bodyObject);
    if (own) toComponents(*own, f);
    if (bodyRef && bodyRef.get() != own.get()) toComponents(*bodyRef, f);
}

enum class Phase { Enter, Stay, Exit };

struct Event {
    uint64_t key;
    Phase phase;
    bool trigger;
    Ref<Collider> a, b;
    Vec3 relative{0.0f};                 // b's velocity minus a's
    std::vector<ContactPoint> contacts;  // normals from b toward a
};

void deliver(Event& e) {
    if (e.trigger) {
        auto send = [&](Ref<Collider>& self, Ref<Collider>& other) {
            if (!self || !other) return;
            toSide(*self, [&](Component& c) {
                if (!other) return;
                switch (e.phase) {
                    case Phase::Enter:
                        c.onTriggerEnter(*other);
                        break;
                    case Phase::Stay:
                        c.onTriggerStay(*other);
                        break;
                    case Phase::Exit:
                        c.onTriggerExit(*other);
                        break;
                }
            });
        };
        send(e.a, e.b);
        send(e.b, e.a);
        return;
    }
    auto send = [&](Ref<Collider>& self, Ref<Collider>& other, bool flip) {
        if (!self || !other) return;
        Collision col;
        col.collider = other.get();
        col.thisCollider = self.get();
        BodySlot* ob = bodyOf(*other);
        col.rigidbody = ob ? ob->body : nullptr;
        col.relativeVelocity = flip ? -e.relative : e.relative;
        col.contacts = e.contacts;
        if (flip)
            for (auto& p : col.contacts) p.normal = -p.normal;
        toSide(*self, [&](Component& c) {
            if (!other) return;
            switch (e.phase) {
                case Phase::Enter:
                    c.onCollisionEnter(col);
                    break;
                case Phase::Stay:
                    c.onCollisionStay(col);
                    break;
                case Phase::Exit:
                    c.onCollisionExit(col);
                    break;
            }
        });
    };
    send(e.a, e.b, false);
    send(e.b, e.a, true);
}

Vec3 velocityOf(const Collider& c) {
    BodySlot* b = bodyOf(c);
    return b ? b->preVelocity : Vec3(0.0f);
}

void gatherContacts(PhysicsSystem::World& w, std::vector<Event>& out) {
    std::unordered_map<uint64_t, size_t> index;
    int n = w.dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = w.dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        for (int k = 0; k < man->getNumContacts(); ++k) {
            const btManifoldPoint& pt = man->getContactPoint(k);
            Collider* c0 = w.colliderOf(o0, pt.m_index0);
            Collider* c1 = w.colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || !c0->slot_ || !c1->slot_) continue;
            ColliderSlot& s0 = *c0->slot_;
            ColliderSlot& s1 = *c1->slot_;
            if (s0.body && s0.body == s1.body) continue;
            bool trigger = s0.trigger || s1.trigger;
            if (pt.getDistance() > (trigger ? 0.0f : kCollisionSlop)) continue;
            // Keep a stable orientation: a is the collider seen first.
            bool swap = s0.id > s1.id;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            uint64_t key = pairKey(s0.id, s1.id);
            auto [it, fresh] = index.try_emplace(key, out.size());
            if (fresh) {
                Event e{key,
                        Phase::Stay,
                        trigger,
                        Ref<Collider>(a),
                        Ref<Collider>(b),
                        velocityOf(*b) - velocityOf(*a),
                        {}};
                out.push_back(std::move(e));
            }
            if (!trigger) {
                ContactPoint cp;
                cp.point = vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 toward body 0.
                Vec3 toward0 = vec(pt.m_normalWorldOnB);
                cp.normal = swap ? -toward0 : toward0;
                cp.separation = pt.getDistance();
                out[it->second].contacts.push_back(cp);
            }
        }
    }
}

// ---- 2D ----

struct Shape2D {
    bool circle = false;
    Vec2 centre{0.0f};
    Vec2 axisX{1, 0}, axisY{0, 1};
    Vec2 half{0.0f};
    float radius = 0;
};

Shape2D shapeOf(const Collider2D& c) {
    const Transform& t = c.transform();
    Vec3 s3 = t.lossyScale();
    Vec2 s(std::fabs(s3.x), std::fabs(s3.y));
    Vec3 right = t.rotation() * Vec3(1, 0, 0);
    Vec2 ax(right.x, right.y);
    float len = glm::length(ax);
    ax = len > 1e-6f ? ax / len : Vec2(1, 0);
    Vec2 ay(-ax.y, ax.x);
    Shape2D out;
    Vec2 off = c.offset * Vec2(s3.x, s3.y);
    Vec3 p = t.position();
    out.centre = Vec2(p.x, p.y) + ax * off.x + ay * off.y;
    out.axisX = ax;
    out.axisY = ay;
    if (auto* b = dynamic_cast<const BoxCollider2D*>(&c)) {
        out.half = glm::abs(b->size) * s * 0.5f;
    } else if (auto* k = dynamic_cast<const CircleCollider2D*>(&c)) {
        out.circle = true;
        out.radius = std::fabs(k->radius) * std::max(s.x, s.y);
    }
    return out;
}

Vec2 closestOnBox(const Shape2D& b, Vec2 p) {
    Vec2 d = p - b.centre;
    float x = std::clamp(glm::dot(d, b.axisX), -b.half.x, b.half.x);
    float y = std::clamp(glm::dot(d, b.axisY), -b.half.y, b.half.y);
    return b.centre + b.axisX * x + b.axisY * y;
}

bool overlaps(const Shape2D& a, const Shape2D& b) {
    if (a.circle && b.circle) {
        float r = a.radius + b.radius;
        Vec2 d = a.centre - b.centre;
        return glm::dot(d, d) <= r * r;
    }
    if (a.circle || b.circle) {
        const Shape2D& c = a.circle ? a : b;
        const Shape2D& box = a.circle ? b : a;
        Vec2 d = c.centre - closestOnBox(box, c.centre);
        return glm::dot(d, d) <= c.radius * c.radius;
    }
    // Separating axes of two oriented boxes.
    const Vec2 axes[4] = {a.axisX, a.axisY, b.axisX, b.axisY};
    Vec2 d = b.centre - a.centre;
    for (Vec2 ax : axes) {
        float ra = a.half.x * std::fabs(glm::dot(a.axisX, ax)) + a.half.y * std::fabs(glm::dot(a.axisY, ax));
        float rb = b.half.x * std::fabs(glm::dot(b.axisX, ax)) + b.half.y * std::fabs(glm::dot(b.axisY, ax));
        if (std::fabs(glm::dot(d, ax)) > ra + rb) return false;
    }
    return true;
}

template <class F>
void toSide2D(Collider2D& self, F&& f) {
    Ref<SceneObject> own(&self.object());
    Rigidbody2D* body = self.attachedRigidbody();
    Ref<SceneObject> bodyRef(body ? &body->object() : nullptr);
    if (own) toComponents(*own, f);
    if (bodyRef && bodyRef.get() != own.get()) toComponents(*bodyRef, f);
}

void step2D(PhysicsSystem::World& w) {
    struct Live {
        Collider2D* c;
        Rigidbody2D* body;
        Shape2D shape;
    };
    std::vector<Live> live;
    for (Collider2D* c : w.colliders2d)
        if (c->isActiveAndEnabled()) live.push_back({c, c->attachedRigidbody(), shapeOf(*c)});
    struct Ev2 {
        Phase phase;
        Ref<Collider2D> a, b;
    };
    std::vector<Ev2> events;
    std::unordered_map<uint64_t, bool> now;
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            if (live[i].body && live[i].body == live[j].body) continue;
            if (!overlaps(live[i].shape, live[j].shape)) continue;
            uint64_t key = pairKey(live[i].c->id_, live[j].c->id_);
            now[key] = true;
            bool had = w.pairs2d.count(key) != 0;
            events.push_back(
                {had ? Phase::Stay : Phase::Enter, Ref<Collider2D>(live[i].c), Ref<Collider2D>(live[j].c)});
        }
    // Gone apart while both stayed live: exit. A collider that went away takes its pairs silently.
    std::vector<uint64_t> gone;
    for (auto& [key, _] : w.pairs2d)
        if (!now.count(key)) gone.push_back(key);
    std::sort(gone.begin(), gone.end());
    for (uint64_t key : gone) {
        Collider2D *a = nullptr, *b = nullptr;
        for (auto& l : live) {
            if (l.c->id_ == uint32_t(key >> 32)) a = l.c;
            if (l.c->id_ == uint32_t(key)) b = l.c;
        }
        if (a && b) events.push_back({Phase::Exit, Ref<Collider2D>(a), Ref<Collider2D>(b)});
    }
    w.pairs2d = std::move(now);
    for (auto& e : events) {
        auto send = [&](Ref<Collider2D>& self, Ref<Collider2D>& other) {
            if (!self || !other) return;
            toSide2D(*self, [&](Component& c) {
                if (!other) return;
                switch (e.phase) {
                    case Phase::Enter:
                        c.onTriggerEnter2D(*other);
                        break;
                    case Phase::Stay:
                        c.onTriggerStay2D(*other);
                        break;
                    case Phase::Exit:
                        c.onTriggerExit2D(*other);
                        break;
                }
            });
        };
        send(e.a, e.b);
        send(e.b, e.a);
    }
}

}  // namespace

void PhysicsSystem::physicsStep(Runtime& rt, float dt) {
    World& w = *world_;
    sync(rt);
    beforeStep(w, dt);
    w.world.stepSimulation(dt, 0, dt);
    afterStep(w);

    std::vector<Event> events;
    gatherContacts(w, events);
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.key < b.key; });
    std::unordered_map<uint64_t, World::Pair> now;
    for (auto& e : events) {
        auto old = w.pairs.find(e.key);
        e.phase = (old != w.pairs.end() && old->second.trigger == e.trigger) ? Phase::Stay : Phase::Enter;
        now[e.key] = {e.trigger};
    }
    std::vector<uint64_t> gone;
    for (auto& [key, _] : w.pairs)
        if (!now.count(key)) gone.push_back(key);
    std::sort(gone.begin(), gone.end());
    for (uint64_t key : gone) {
        // Pairs of colliders that went away were dropped already, so both sides are live here.
        ColliderSlot *a = nullptr, *b = nullptr;
        for (auto& c : w.colliders) {
            if (c->id == uint32_t(key >> 32)) a = c.get();
            if (c->id == uint32_t(key)) b = c.get();
        }
        if (!a || !b || !a->live || !b->live) continue;
        Event e{key,
                Phase::Exit,
                w.pairs[key].trigger,
                Ref<Collider>(a->collider),
                Ref<Collider>(b->collider),
                velocityOf(*b->collider) - velocityOf(*a->collider),
                {}};
        events.push_back(std::move(e));
    }
    w.pairs = std::move(now);
    for (auto& e : events) deliver(e);
    step2D(w);
}

// ---------------------------------------------------------------- queries

SceneObject& RaycastHit::object() const { return collider->object(); }
const std::string& RaycastHit::tag() const { return collider->object().tag(); }
RigidBody* RaycastHit::rigidbody() const { return collider->attachedRigidbody(); }

void PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                               float maxDistance) {
    hits.clear();
    World& w = *world_;
    if (w.rt) sync(*w.rt);
    float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0)) return;
    Vec3 dir = direction / len;
    float dist = std::min(maxDistance, kRayLimit);
    btVector3 from = bt(origin), to = bt(origin + dir * dist);

    struct All : btCollisionWorld::RayResultCallback {
        World* w;
        btVector3 from, to;
        std::vector<std::pair<RaycastHit, uint32_t>> found;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = w->colliderOf(r.m_collisionObject, child);
            if (!c || !c->slot_) return m_closestHitFraction;
            RaycastHit h;
            h.collider = c;
            h.point = vec(from.lerp(to, r.m_hitFraction));
            btVector3 n = normalInWorld
                              ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.normal = vec(n.normalized());
            h.distance = float((to - from).length() * r.m_hitFraction);
            found.push_back({h, c->slot_->id});
            return m_closestHitFraction;  // keep looking
        }
    } cb;
    cb.w = &w;
    cb.from = from;
    cb.to = to;
    cb.m_collisionFilterGroup = detail::kDynamicGroup;
    cb.m_collisionFilterMask = detail::kSolidGroups;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    w.world.rayTest(from, to, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto& a, auto& b) {
        return a.first.distance != b.first.distance ? a.first.distance < b.first.distance
                                                    : a.second < b.second;
    });
    for (auto& [h, id] : cb.found) {
        (void)id;
        if (contains(*h.collider->slot_, origin)) continue;
        // A mesh reports a hit once per triangle at most; a compound child once per ray.
        bool dup = false;
        for (auto& k : hits) dup |= k.collider == h.collider && std::fabs(k.distance - h.distance) < 1e-5f;
        if (!dup) hits.push_back(h);
    }
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    std::vector<RaycastHit> all;
    raycastAll(origin, direction, all, maxDistance);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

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
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
            auto* s = static_cast<ColliderSlot*>(other->getCollisionShape()->getUserPointer());
            // Triangles of meshes and height fields are temporary shapes: fall back to the object.
            const btCollisionObject* o = other->getCollisionObject();
            if (!s && o->getUserIndex() == detail::kColliderObject)
                s = static_cast<ColliderSlot*>(o->getUserPointer());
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
    btSphereShape shape(std::max(radius, 0.0001f));
    overlap(&shape, centre, Quat(1, 0, 0, 0), out, includeTriggers);
}

void PhysicsSystem::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                               bool includeTriggers) {
    btBoxShape shape(bt(glm::max(glm::abs(halfExtents), Vec3(0.0001f))));
    overlap(&shape, centre, rotation, out, includeTriggers);
}

namespace physics {
PhysicsSystem* of(const Component& c) { return c.runtime().system<PhysicsSystem>(); }
bool raycast(const Component& from, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    PhysicsSystem* p = of(from);
    return p && p->raycast(origin, direction, hit, maxDistance);
}
}  // namespace physics

}  // namespace engine
