// Attach and sync: which colliders, bodies and wheels the scene has, and bringing the simulation in line
// with them.
#include <algorithm>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

using detail::BodySlot;
using detail::bt;
using detail::ColliderSlot;
using detail::quat;
using detail::vec;

namespace {
RigidBody* nearestBody(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<RigidBody>(); rb && rb->alive()) return rb;
    return nullptr;
}

}  // namespace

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
                if (!c2->id_) w.overlap2d.add(*c2, w.nextId++);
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
        w.overlap2d.remove(*c2);
    }
}

namespace detail {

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

}  // namespace detail

using detail::attach;
using detail::createBody;
using detail::detach;
using detail::rebuildCompound;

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

}  // namespace engine
