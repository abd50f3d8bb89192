// The physics step: kinematic and moved objects in, one Bullet step, poses and wheels out, then the
// trigger and collision notifications.
#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/notify.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

using detail::absScale;
using detail::BodySlot;
using detail::bt;
using detail::buildShape;
using detail::childLocal;
using detail::ColliderSlot;
using detail::kCollisionSlop;
using detail::pairKey;
using detail::placeStandalone;
using detail::quat;
using detail::rebuildCompound;
using detail::scaleChanged;
using detail::setPose;
using detail::shapePose;
using detail::toComponents;
using detail::TouchRun;
using detail::vec;

namespace {

// Keeps a standalone collider or a compound child where its transform is; rebuilds a shape whose size
// or scale changed. Returns true when a compound child moved.
// `bodyPoseOnly`: since the last step nothing but the physics moved the collider's body (it wrote the
// body's pose after the step), so a shape on the body's own object has neither moved in the body nor
// changed its scale.
bool followTransform(PhysicsSystem::World& w, ColliderSlot& s, bool bodyPoseOnly = false) {
    const Transform& t = s.collider->transform();
    uint64_t v = t.version();
    bool shapeChanged = s.builtShapeVersion != s.collider->shapeVersion_;
    if (!shapeChanged && !s.heightData.empty() && !detail::patchHeightField(s)) shapeChanged = true;
    if (v == s.seenVersion && !shapeChanged) return false;
    if (bodyPoseOnly && !shapeChanged && s.body && !s.trigger &&
        &s.collider->object() == &s.body->body->object()) {
        s.seenVersion = v;
        return false;
    }
    s.seenVersion = v;
    if (!shapeChanged && scaleChanged(absScale(t), s.builtScale)) shapeChanged = true;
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
        const bool movedOutside = v != b.writtenVersion;
        if (movedOutside) {
            // Moved from outside: kinematic bodies follow (Bullet derives their velocity), dynamic ones jump.
            setPose(rb, w.bodyFrame(b), !b.kinematic);
            if (!b.kinematic) rb.activate(true);
            b.writtenVersion = v;
        }
        bool moved = false;
        for (ColliderSlot* s : b.children) moved |= followTransform(w, *s, !movedOutside);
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

void afterStep(PhysicsSystem::World& w, float dt) {
    for (auto& bp : w.bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        // Debris at rest falls asleep after a quarter of the usual wait (half a second, not two): pieces
        // that have stopped should not keep testing themselves against the ground. Bullet's rest timer
        // runs only while a body is below its sleeping speeds, and starts again from 0 when it moves.
        if (b.body->isDebris() && rb.isActive() && rb.getDeactivationTime() > 0)
            rb.setDeactivationTime(rb.getDeactivationTime() + 3.0f * dt);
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

using detail::Event;
using detail::Phase;
using detail::Touch;

// One reused Collision per side and event: handlers get a view that lives for the call.
void deliver(PhysicsSystem::World& w, const Event& e) {
    auto sendTrigger = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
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
    if (e.trigger) {
        sendTrigger(e.a, e.b);
        sendTrigger(e.b, e.a);
        return;
    }
    auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other, bool flip) {
        if (!self || !other) return;
        Collision& col = w.collision;
        col.collider = other.get();
        col.thisCollider = self.get();
        BodySlot* ob = bodyOf(*other);
        col.rigidbody = ob ? ob->body : nullptr;
        col.relativeVelocity = flip ? -e.relative : e.relative;
        col.contacts.assign(w.contacts.begin() + e.first, w.contacts.begin() + e.first + e.count);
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

// The pairs touching after the step, one event per pair in key order, their points in w.contacts.
void gatherContacts(PhysicsSystem::World& w) {
    w.touches.clear();
    w.touchRuns.clear();
    int n = w.dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
        btPersistentManifold* man = w.dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = man->getBody0();
        const btCollisionObject* o1 = man->getBody1();
        // A manifold keeps its points while the narrow phase finds nothing new; an object carried off
        // through the other (a respawn, a trigger moved by script) would stay "inside" for good. Bounds
        // that no longer meet end the contact.
        const btBroadphaseProxy* p0 = o0->getBroadphaseHandle();
        const btBroadphaseProxy* p1 = o1->getBroadphaseHandle();
        if (man->getNumContacts() > 0 && p0 && p1 &&
            !TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) {
            man->clearManifold();
            continue;
        }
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
            Touch t;
            t.key = pairKey(s0.id, s1.id);
            t.trigger = trigger;
            t.a = swap ? c1 : c0;
            t.b = swap ? c0 : c1;
            if (!trigger) {
                t.point.point = vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 toward body 0.
                Vec3 toward0 = vec(pt.m_normalWorldOnB);
                t.point.normal = swap ? -toward0 : toward0;
                t.point.separation = pt.getDistance();
            }
            const auto index = uint32_t(w.touches.size());
            if (!w.touchRuns.empty() && w.touchRuns.back().key == t.key &&
                w.touchRuns.back().first + w.touchRuns.back().count == index)
                ++w.touchRuns.back().count;
            else
                w.touchRuns.push_back({t.key, index, 1});
            w.touches.push_back(t);
        }
    }
    // By pair, each pair's points in the order the manifolds hold them.
    std::sort(w.touchRuns.begin(), w.touchRuns.end(), [](const TouchRun& x, const TouchRun& y) {
        return x.key < y.key || (x.key == y.key && x.first < y.first);
    });
    w.contacts.clear();
    for (size_t r = 0; r < w.touchRuns.size();) {
        const Touch& t = w.touches[w.touchRuns[r].first];
        Event e{t.key,
                Phase::Stay,
                t.trigger,
                Ref<Collider>(t.a),
                Ref<Collider>(t.b),
                velocityOf(*t.b) - velocityOf(*t.a),
                uint32_t(w.contacts.size()),
                0};
        for (; r < w.touchRuns.size() && w.touchRuns[r].key == e.key; ++r) {
            if (e.trigger) continue;
            const TouchRun& run = w.touchRuns[r];
            for (uint32_t k = run.first; k < run.first + run.count; ++k)
                w.contacts.push_back(w.touches[k].point);
            e.count += run.count;
        }
        w.events.push_back(std::move(e));
    }
}
}  // namespace

void PhysicsSystem::physicsStep(Runtime& rt, float dt) {
    World& w = *world_;
    sync(rt);
    beforeStep(w, dt);
    w.world.stepSimulation(dt, 0, dt);
    afterStep(w, dt);

    w.events.clear();
    gatherContacts(w);
    // Both lists are in key order: one walk tells new pairs from kept ones and finds the ended ones.
    w.nextPairs.clear();
    const size_t touching = w.events.size();
    size_t k = 0;
    auto ended = [&](const World::Pair& p) {
        // Pairs of colliders that went away were dropped already, so both sides are live here.
        ColliderSlot* a = w.colliderById(uint32_t(p.key >> 32));
        ColliderSlot* b = w.colliderById(uint32_t(p.key));
        if (!a || !b || !a->live || !b->live) return;
        w.events.push_back({p.key, Phase::Exit, p.trigger, Ref<Collider>(a->collider),
                            Ref<Collider>(b->collider), velocityOf(*b->collider) - velocityOf(*a->collider),
                            0, 0});
    };
    for (size_t i = 0; i < touching; ++i) {
        const uint64_t key = w.events[i].key;
        for (; k < w.pairs.size() && w.pairs[k].key < key; ++k) ended(w.pairs[k]);
        Event& e = w.events[i];  // after the exits are appended
        bool kept = k < w.pairs.size() && w.pairs[k].key == e.key;
        e.phase = kept && w.pairs[k].trigger == e.trigger ? Phase::Stay : Phase::Enter;
        if (kept) ++k;
        w.nextPairs.push_back({e.key, e.trigger});
    }
    for (; k < w.pairs.size(); ++k) ended(w.pairs[k]);
    w.pairs.swap(w.nextPairs);
    // Handlers may add and destroy colliders (which drops their pairs); the events stay as they are.
    for (size_t i = 0; i < w.events.size(); ++i) deliver(w, w.events[i]);
    w.overlap2d.step();
}

}  // namespace engine
