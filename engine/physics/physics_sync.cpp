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
// Looks on the object itself first and then up through its parents, so a body on the collider's
// own object wins over one further up. Returns null when no ancestor has a living body. Whether
// the body is active is not tested here; sync checks that through its slot.
RigidBody* nearestBody(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<RigidBody>(); rb && rb->alive()) return rb;
    return nullptr;
}

}  // namespace

// Caches the answer per registered type, so the chain of casts runs once for a type and later
// calls cost one map lookup.
detail::PhysicsKind PhysicsSystem::World::kindOf(Component& c) {
    auto classify = [](Component& x) {
        if (dynamic_cast<Collider*>(&x)) return detail::PhysicsKind::Collider;
        if (dynamic_cast<RigidBody*>(&x)) return detail::PhysicsKind::Body;
        if (dynamic_cast<WheelCollider*>(&x)) return detail::PhysicsKind::Wheel;
        if (dynamic_cast<Collider2D*>(&x)) return detail::PhysicsKind::Collider2D;
        return detail::PhysicsKind::None;
    };
    // A component without type information has no key to cache under, so it is cast again on every
    // call.
    const TypeInfo* t = c.typeInfo();
    if (!t) return classify(c);
    // The None put in here is a placeholder that classify overwrites at once. A type with no part
    // in physics keeps None and is not cast again either.
    auto [it, fresh] = kinds.try_emplace(t, detail::PhysicsKind::None);
    if (fresh) it->second = classify(c);
    return it->second;
}

// Walks the object and its whole subtree and queues what it finds. Nothing 3D is placed here:
// colliders, bodies and wheels wait for sync, while 2D colliders go straight to the 2D check.
void PhysicsSystem::hierarchyChanged(SceneObject& o) {
    World& w = *world_;
    w.rt = &o.runtime();
    // Only what lies in the changed subtree can change its placement: a collider's body is its nearest
    // ancestor body, and so is a wheel's.
    auto scan = [&](auto& self, SceneObject& x) -> void {
        for (auto& up : x.components()) {
            Component* c = up.get();
            // slotOf makes a slot for whatever it is handed, so a component that is no longer
            // alive must be skipped before it.
            if (!c->alive()) continue;
            switch (w.kindOf(*c)) {
                case detail::PhysicsKind::Collider:
                    w.queue(w.slotOf(*static_cast<Collider*>(c)));
                    break;
                case detail::PhysicsKind::Body: {
                    w.queue(w.slotOf(*static_cast<RigidBody*>(c)));
                    if (!w.wheels.empty()) w.wheelsDirty = true;  // a wheel may join or leave it
                    break;
                }
                case detail::PhysicsKind::Wheel: {
                    auto* wc = static_cast<WheelCollider*>(c);
                    // The walk meets the same wheel again at each later change of the hierarchy.
                    // The flag keeps it in the list once.
                    if (!wc->known_) {
                        wc->known_ = true;
                        w.wheels.push_back(wc);
                    }
                    w.wheelsDirty = true;
                    break;
                }
                case detail::PhysicsKind::Collider2D: {
                    auto* c2 = static_cast<Collider2D*>(c);
                    // An id of zero means the 2D check has not taken this collider in yet. Its
                    // number comes from the same counter as the slots.
                    if (!c2->id_) w.overlap2d.add(*c2, w.nextId++);
                    break;
                }
                case detail::PhysicsKind::None:
                    break;
            }
        }
        for (Transform* ch : x.transform().children()) self(self, ch->object());
    };
    scan(scan, o);
}

// Returns the collider's slot, making one on first use, with an emptied slot taken before a new
// one is allocated. The list owns the slot through a unique_ptr, so the raw pointer kept in the
// collider stays valid when the list grows.
ColliderSlot& PhysicsSystem::World::slotOf(Collider& c) {
    if (c.slot_) return *c.slot_;
    std::unique_ptr<ColliderSlot> s;
    if (!freeColliders.empty()) {
        s = std::move(freeColliders.back());
        freeColliders.pop_back();
    } else {
        s = std::make_unique<ColliderSlot>();
    }
    // A recycled slot was reset to its defaults when its last collider went, so owner, world and
    // id are filled in again in both cases.
    s->collider = &c;
    s->world = this;
    // New ids are the highest, so the list stays in id order.
    s->id = nextId++;
    c.slot_ = s.get();
    colliders.push_back(std::move(s));
    return *c.slot_;
}

// Works as for colliders. Both kinds draw from one counter, so an id is not shared between a body
// and a collider.
BodySlot& PhysicsSystem::World::slotOf(RigidBody& rb) {
    if (rb.slot_) return *rb.slot_;
    std::unique_ptr<BodySlot> s;
    if (!freeBodies.empty()) {
        s = std::move(freeBodies.back());
        freeBodies.pop_back();
    } else {
        s = std::make_unique<BodySlot>();
    }
    s->body = &rb;
    s->world = this;
    s->id = nextId++;
    rb.slot_ = s.get();
    bodies.push_back(std::move(s));
    return *rb.slot_;
}

// What joining the world would make, made ahead: the slots, a primitive collider's shape and its
// collision object, and room in the lists a sync works in.
void PhysicsSystem::prepare(SceneObject& o) {
    // Looks at the object's own components, not its children's. Nothing is queued or added to the
    // world here, so what is prepared stays out of the simulation until hierarchyChanged reports
    // it.
    World& w = *world_;
    bool any = false;
    for (auto& up : o.components()) {
        Component* c = up.get();
        switch (w.kindOf(*c)) {
            case detail::PhysicsKind::Collider: {
                auto* col = static_cast<Collider*>(c);
                // Read before slotOf fills the slot in. Preparing the same collider twice must not
                // raise its body's planned count twice.
                const bool fresh = !col->slot_;
                ColliderSlot& s = w.slotOf(*col);
                // Room in its body's list of shapes, for it to join without growing the list.
                if (RigidBody* rb = fresh ? nearestBody(o) : nullptr) {
                    // With an empty list, the first planned shape reserves 1 * 2 + 8 = 10 places,
                    // and the eleventh asks for 11 * 2 + 8 = 30.
                    BodySlot& b = w.slotOf(*rb);
                    // Twice what it has, and some: a body also takes in what it picks up.
                    if (b.children.capacity() < ++b.plannedChildren)
                        b.children.reserve(b.plannedChildren * 2 + 8);
                }
                // A shape that is not primitive is left to attach, which builds it once the body
                // is known. A primitive built here is reused there if its version and scale still
                // hold.
                if (!s.shape && detail::primitiveShape(*col)) detail::buildShape(s, true);
                // The user pointer leads from a Bullet object back to its slot, and the user index
                // tells which kind of slot it is. The slot must therefore stay at this address
                // while the object exists.
                if (!s.object) {
                    s.object = std::make_unique<btCollisionObject>();
                    s.object->setUserIndex(detail::kColliderObject);
                    s.object->setUserPointer(&s);
                }
                any = true;
                break;
            }
            case detail::PhysicsKind::Body: {
                BodySlot& b = w.slotOf(*static_cast<RigidBody*>(c));
                if (b.children.capacity() < 8) b.children.reserve(8);
                any = true;
                break;
            }
            case detail::PhysicsKind::Wheel: {
                auto* wc = static_cast<WheelCollider*>(c);
                // Counts a wheel once however often it is prepared; componentDestroyed takes it
                // off again.
                if (!wc->planned_) {
                    wc->planned_ = true;
                    ++w.plannedWheels;
                }
                any = true;
                break;
            }
            default:
                break;
        }
    }
    if (!any) return;
    // These are the totals for the whole world, not for this object, because a single sync may
    // have to handle all of them.
    const size_t bodies = w.bodies.size(), colliders = w.colliders.size();
    // Both lists are reserved together, so testing one of them serves for the pair.
    if (w.dirtyBodies.capacity() < bodies) {
        w.dirtyBodies.reserve(bodies);
        w.syncBodies.reserve(bodies);
    }
    if (w.dirtyColliders.capacity() < colliders) {
        w.dirtyColliders.reserve(colliders);
        w.syncColliders.reserve(colliders);
    }
    // Sync adds a queued body once and, for a collider, up to two bodies: the one it leaves and
    // the one it joins. With 10 bodies and 40 colliders that is 90 entries before any for wheels,
    // and 180 are reserved.
    if (w.touched.capacity() < bodies + 2 * colliders) w.touched.reserve(2 * (bodies + 2 * colliders));
    // The wheel sets a sync sorts wheels into: one per body, each able to hold every wheel.
    if (w.wheelSets.size() < bodies) w.wheelSets.resize(2 * bodies);
    for (auto& set : w.wheelSets)
        if (set.capacity() < w.plannedWheels) set.reserve(w.plannedWheels);
    // All slots may end up free at once, so the free lists get room for the full number and
    // destroying a scene need not grow them.
    if (w.freeColliders.capacity() < colliders) w.freeColliders.reserve(2 * colliders);
    if (w.freeBodies.capacity() < bodies) w.freeBodies.reserve(2 * bodies);
}

// Its components went first, each through componentDestroyed.
void PhysicsSystem::objectDestroyed(SceneObject&) {}

// Takes the component out at once instead of queueing it, because its slot points at it and the
// Bullet objects point at the slot. A component that never got a slot leaves early.
void PhysicsSystem::componentDestroyed(Component& c) {
    World& w = *world_;
    if (auto* col = dynamic_cast<Collider*>(&c)) {
        ColliderSlot* s = col->slot_;
        if (!s) return;
        // The queue holds raw slot pointers, so the slot has to leave it before it is emptied for
        // reuse.
        w.unqueue(*s);
        // Must come before the slot is destroyed below, which frees the object the world still
        // refers to.
        if (s->inWorld) w.world.removeCollisionObject(s->object.get());
        s->inWorld = false;
        if (BodySlot* b = s->body) {
            auto& ch = b->children;
            // A trigger knows its body but is not among the body's children, so for a trigger
            // nothing is erased here.
            ch.erase(std::remove(ch.begin(), ch.end(), s), ch.end());
            b->compoundDirty = true;
            w.queue(*b);
            // The compound points at this shape: take it out now.
            if (b->compound) {
                b->compound->removeChildShape(s->shape.get());
                for (size_t i = 0; i < ch.size(); ++i) ch[i]->childIndex = int(i);
            }
        }
        // Done while the slot still has its id, since the reset below wipes it.
        w.dropPairsOf(s->id);
        col->slot_ = nullptr;
        auto it = std::find_if(w.colliders.begin(), w.colliders.end(), [s](auto& p) { return p.get() == s; });
        if (it != w.colliders.end()) {
            // Emptied in place and kept for the next collider (what it built goes now).
            s->~ColliderSlot();
            new (s) ColliderSlot();
            // The move leaves an empty pointer behind and the erase closes the gap, so the
            // remaining slots stay in id order.
            w.freeColliders.push_back(std::move(*it));
            w.colliders.erase(it);
        }
    } else if (auto* rb = dynamic_cast<RigidBody*>(&c)) {
        // Comes before the test for a slot, because a pair can be ignored before its bodies have
        // one. Left in place, an entry could apply to a new body created at the same address.
        std::erase_if(w.ignoredPairs.pairs, [rb](const auto& p) { return p.first == rb || p.second == rb; });
        BodySlot* b = rb->slot_;
        if (!b) return;
        w.unqueue(*b);
        w.removeFromWorld(*b);
        // Goes through all colliders and not just the body's children, because triggers that
        // follow the body are missing from that list.
        for (auto& cs : w.colliders)
            if (cs->body == b) {
                cs->body = nullptr;
                // Without this, a collider with no other body above it would look unchanged to
                // sync: its body is null before and after, so it would be skipped and stay out of
                // the world.
                cs->live = false;  // placed again at the next sync
                if (cs->inWorld) w.world.removeCollisionObject(cs->object.get());
                cs->inWorld = false;
                w.dropPairsOf(cs->id);
                w.queue(*cs);
            }
        // An entry may be null, since forcing a rebuild adds one to the list.
        for (WheelCollider* wc : b->wheels)
            if (wc) wc->body_ = nullptr;
        if (!w.wheels.empty()) w.wheelsDirty = true;
        rb->slot_ = nullptr;
        auto it = std::find_if(w.bodies.begin(), w.bodies.end(), [b](auto& p) { return p.get() == b; });
        if (it != w.bodies.end()) {
            // The list of shapes keeps its room for the next body.
            std::vector<ColliderSlot*> children = std::move(b->children);
            children.clear();
            b->~BodySlot();
            new (b) BodySlot();
            b->children = std::move(children);
            w.freeBodies.push_back(std::move(*it));
            w.bodies.erase(it);
        }
    } else if (auto* wc = dynamic_cast<WheelCollider*>(&c)) {
        if (wc->planned_ && w.plannedWheels > 0) --w.plannedWheels;
        wc->planned_ = false;
        std::erase(w.wheels, wc);
        for (auto& b : w.bodies)
            if (std::find(b->wheels.begin(), b->wheels.end(), wc) != b->wheels.end()) {
                // With wheels A, B and C, removing B leaves A, C and null, while the next sync
                // collects A and C. Without the null the two lists would be equal and the vehicle
                // would keep the wheel made for B.
                std::erase(b->wheels, wc);
                b->wheels.push_back(nullptr);  // forces a rebuild at the next sync
            }
        w.wheelsDirty = true;
    } else if (auto* c2 = dynamic_cast<Collider2D*>(&c)) {
        w.overlap2d.remove(*c2);
    }
}

namespace detail {

// Puts a collider into the world as an object of its own: one without a body, or a trigger, even
// if that trigger belongs to a body. The shape must be built already and the object must not be in
// the world.
void placeStandalone(PhysicsSystem::World& w, ColliderSlot& s) {
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserIndex(detail::kColliderObject);
        s.object->setUserPointer(&s);
    }
    s.object->setCollisionShape(s.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger finds overlaps but pushes nothing away.
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    // Triggers stay awake so they see sleeping bodies.
    s.object->forceActivationState(s.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    s.object->setFriction(s.collider->friction());
    s.object->setRestitution(s.collider->bounciness());
    s.object->setWorldTransform(shapePose(s));
    // Group and mask are handed over as the object is added, so a change of body or trigger state
    // means removing and adding it again. Sync does that through detach and attach.
    int group =
        s.trigger ? (s.body ? detail::kTriggerBodyGroup : detail::kTriggerStaticGroup) : detail::kStaticGroup;
    w.world.addCollisionObject(s.object.get(), group, detail::maskOf(group));
    s.inWorld = true;
    // Notes which version of the transform this pose came from, so that a later move can be told
    // by comparing versions.
    s.seenVersion = s.collider->transform().version();
}

// Undoes attach using the body and trigger state stored in the slot. Call it before writing new
// values there, or the shape stays in its old body's list. The built shape is kept for attach to
// reuse.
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

// Expects live, body and trigger to hold their new values. A solid collider with a body joins that
// body's list for the next compound; any other goes into the world by itself.
void attach(PhysicsSystem::World& w, ColliderSlot& s) {
    if (!s.live) return;
    bool inCompound = s.body && !s.trigger;
    // Bullet's triangle meshes are meant for static objects, so a collider that joins a body asks
    // for a convex shape.
    bool needConvex = inCompound;
    // A primitive's shape built ahead (or before it last left) is kept while its size and scale hold.
    const bool current = s.shape && primitiveShape(*s.collider) &&
                         s.builtShapeVersion == s.collider->shapeVersion_ &&
                         !scaleChanged(absScale(s.collider->transform()), s.builtScale);
    // A shape that is not primitive is built again each time, as its form may depend on whether it
    // joins a body. If the build fails, the collider joins neither the world nor a compound.
    if (!current && !buildShape(s, needConvex)) return;
    if (inCompound) {
        auto& ch = s.body->children;
        // Keeps the children in id order whatever order they arrive in: 5 joining 3 and 7 gives 3,
        // 5, 7. The compound then comes out the same in each run.
        ch.insert(std::upper_bound(ch.begin(), ch.end(), &s, [](auto* a, auto* b) { return a->id < b->id; }),
                  &s);
        s.body->compoundDirty = true;
    } else {
        placeStandalone(w, s);
    }
}

// Gives the shape's pose as seen from the body. With an unrotated frame at (10, 0, 0) and a shape
// at (12, 1, 0), the result is at (2, 1, 0).
btTransform childLocal(PhysicsSystem::World& w, const BodySlot& b, const ColliderSlot& s) {
    return w.bodyFrame(b).inverseTimes(shapePose(s));
}

// Needs the Bullet body to exist. It leaves the world first, because the old compound is freed
// here while the body still points at it until the new shape is set.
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
    // A body without solid colliders still needs a shape in Bullet, so it gets the slot's own
    // empty one.
    b.rb->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get());
    w.applySettings(b);
    b.compoundDirty = false;
    // Puts back just a body that was in the world before. One that has newly become live is added
    // at the end of sync.
    if (was) w.addToWorld(b);
}

// Starts the body with the empty shape and marks the compound dirty, so the same sync gives it its
// real shape. What was set on the component before this point is carried over.
void createBody(PhysicsSystem::World& w, BodySlot& b) {
    RigidBody& rb = *b.body;
    b.kinematic = rb.isKinematic();
    // Bullet takes a mass of zero to mean a body that forces do not move. That suits a kinematic
    // body, while a dynamic one with mass 0 gets 0.0001 and stays dynamic.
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
        // The component holds degrees per second and Bullet wants radians: 180 becomes about 3.14.
        b.rb->setAngularVelocity(bt(rb.pendingAngular_ * kDeg2Rad));
        b.rb->applyCentralForce(bt(rb.pendingForce_));
    }
    // The gathered force is used up once. For a kinematic body it is dropped without being
    // applied.
    rb.pendingForce_ = Vec3(0.0f);
    b.writtenVersion = rb.transform().version();
    b.compoundDirty = true;
}

}  // namespace detail

using detail::attach;
using detail::createBody;
using detail::detach;
using detail::rebuildCompound;

// Works in stages that depend on each other: bodies get their live state, colliders leave and join
// them, then the bodies this touched get new compounds and wheels and enter the world. With
// nothing queued it returns at once.
void PhysicsSystem::sync(Runtime& rt) {
    World& w = *world_;
    w.rt = &rt;
    if (w.dirtyBodies.empty() && w.dirtyColliders.empty() && !w.wheelsDirty) return;
    // In id order, the order the system first saw them, so a run is reproducible.
    auto byId = [](const auto* a, const auto* b) { return a->id < b->id; };
    // Copied out, not moved: the queues keep their room for the next frame.
    std::vector<BodySlot*>& bodies = w.syncBodies;
    std::vector<ColliderSlot*>& colliders = w.syncColliders;
    bodies.assign(w.dirtyBodies.begin(), w.dirtyBodies.end());
    colliders.assign(w.dirtyColliders.begin(), w.dirtyColliders.end());
    w.dirtyBodies.clear();
    w.dirtyColliders.clear();
    for (BodySlot* b : bodies) b->queued = false;
    for (ColliderSlot* s : colliders) s->queued = false;
    std::sort(bodies.begin(), bodies.end(), byId);
    std::sort(colliders.begin(), colliders.end(), byId);
    // Bodies first: colliders need to know which bodies are live.
    for (BodySlot* bp : bodies) {
        BodySlot& b = *bp;
        bool live = b.body->object().activeInHierarchy() && b.body->alive();
        // An inactive body gets its Bullet body as well; live alone decides whether it enters the
        // world.
        if (!b.rb) createBody(w, b);
        // Leaving happens right here, but a body that becomes live is added at the end, when its
        // shape and wheels are complete.
        if (live != b.live) {
            b.live = live;
            if (!live) w.removeFromWorld(b);
        }
    }
    // Bodies whose own state or whose set of colliders may have changed.
    std::vector<BodySlot*>& touched = w.touched;
    touched.assign(bodies.begin(), bodies.end());
    for (ColliderSlot* sp : colliders) {
        ColliderSlot& s = *sp;
        bool live = s.collider->isActiveAndEnabled();
        BodySlot* body = nullptr;
        // If the nearest body is not live, the collider counts as having none. The search does not
        // go on to a body further up.
        if (live)
            if (RigidBody* rb = nearestBody(s.collider->object()); rb && rb->slot_ && rb->slot_->live)
                body = rb->slot_;
        bool trigger = s.collider->isTrigger();
        // Placement is the same, so the collider keeps its object, its shape and its current
        // pairs.
        if (live == s.live && body == s.body && trigger == s.trigger) continue;
        // The body it leaves and the body it joins both need a new compound. Repeated entries are
        // removed further down.
        if (s.body) touched.push_back(s.body);
        if (body) touched.push_back(body);
        detach(w, s);
        s.live = live;
        s.body = body;
        s.trigger = trigger;
        attach(w, s);
    }
    // A wheel set can change only on a body that has wheels or that an active wheel now belongs to.
    const bool wheels = w.wheelsDirty;
    w.wheelsDirty = false;
    if (wheels) {
        // Bodies that have wheels now are included because they may have lost them all, and no
        // wheel would then lead back to them.
        for (auto& b : w.bodies)
            if (!b->wheels.empty()) touched.push_back(b.get());
        for (WheelCollider* wc : w.wheels)
            if (wc->isActiveAndEnabled())
                if (RigidBody* rb = nearestBody(wc->object()); rb && rb->slot_ && rb->slot_->live)
                    touched.push_back(rb->slot_);
    }
    // The sort brings duplicates together for unique, and the binary search for a wheel's body
    // below relies on the same order.
    std::sort(touched.begin(), touched.end(), byId);
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    w.bodySyncs += touched.size();
    // Wheels join the nearest live body.
    // Grown, never shrunk, so the inner lists keep their room.
    auto& wheelSets = w.wheelSets;
    if (wheelSets.size() < touched.size()) wheelSets.resize(touched.size());
    // Set i belongs to touched body i. When no wheel changed, it is a copy of the present list, so
    // the comparison below finds no difference and the vehicle is left as it is.
    for (size_t i = 0; i < touched.size(); ++i) {
        if (wheels)
            wheelSets[i].clear();
        else
            wheelSets[i] = touched[i]->wheels;
    }
    if (wheels)
        for (WheelCollider* wc : w.wheels) {
            if (!wc->isActiveAndEnabled()) continue;
            RigidBody* rb = nearestBody(wc->object());
            if (!rb || !rb->slot_ || !rb->slot_->live) continue;
            // The body is certain to be found, since the loop above added the live body of each
            // active wheel.
            auto it = std::lower_bound(touched.begin(), touched.end(), rb->slot_, byId);
            wheelSets[size_t(it - touched.begin())].push_back(wc);
        }
    for (size_t i = 0; i < touched.size(); ++i) {
        BodySlot& b = *touched[i];
        if (b.compoundDirty) rebuildCompound(w, b);
        if (wheelSets[i] != b.wheels) {
            for (WheelCollider* wc : b.wheels)
                if (wc) wc->body_ = nullptr;
            b.wheels = wheelSets[i];
            bool was = b.inWorld;
            w.removeFromWorld(b);
            // The vehicle goes before the raycaster, as it holds a pointer to it.
            b.vehicle.reset();
            b.raycaster.reset();
            if (!b.wheels.empty()) {
                b.raycaster = std::make_unique<detail::VehicleRaycaster>(w, b.rb.get());
                b.vehicle = std::make_unique<btRaycastVehicle>(b.tuning, b.rb.get(), b.raycaster.get());
                // Names the axes by number: X to the side, Y up and Z forward.
                b.vehicle->setCoordinateSystem(0, 1, 2);
                float mass = std::max(b.body->mass(), 0.0001f);
                btTransform frame = w.bodyFrame(b);
                for (size_t k = 0; k < b.wheels.size(); ++k) {
                    WheelCollider& wc = *b.wheels[k];
                    const Transform& t = wc.transform();
                    btVector3 at = frame.invXform(bt(t.position() + t.rotation() * wc.center));
                    // The wheel hangs down along Y and turns about X. One whose attachment point
                    // has z above 0 counts as a front wheel. Suspension length and radius are held
                    // at 0.01 or more.
                    btWheelInfo& info = b.vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                            std::max(0.01f, wc.suspensionDistance),
                                                            std::max(0.01f, wc.radius), b.tuning, at.z() > 0);
                    // Bullet multiplies the suspension force by the mass of the chassis, so spring
                    // and damper are divided by it first. A spring of 30000 on a mass of 1500
                    // gives 20.
                    info.m_suspensionStiffness = wc.suspensionSpring / mass;
                    info.m_wheelsDampingCompression = wc.suspensionDamper / mass;
                    info.m_wheelsDampingRelaxation = wc.suspensionDamper / mass;
                    info.m_frictionSlip = wc.friction;
                    info.m_rollInfluence = wc.rollInfluence;
                    // This Bullet field is in centimetres: a distance of 0.3 becomes 30.
                    info.m_maxSuspensionTravelCm = std::max(0.01f, wc.suspensionDistance) * 100.0f;
                    // The limit for one wheel is about ten times the body's weight under gravity
                    // of 9.81.
                    info.m_maxSuspensionForce = mass * 100.0f;
                    wc.body_ = &b;
                    // Wheels are added in list order, so k is also the wheel's index within the
                    // Bullet vehicle.
                    wc.index_ = int(k);
                }
                // A body with wheels is kept from falling asleep. Once it has lost them, the
                // branch below lets a dynamic body sleep again, while a kinematic one stays awake.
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
