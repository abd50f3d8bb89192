/*
 * Keeps a body's settings in the component and passes changes on to its Bullet body once there is
 * one. Before that, velocities and forces collect in pending fields, which are handed over when
 * sync creates the Bullet body. Changes that affect shape or wheels mark the slot dirty and wait
 * for the next sync. Angular velocity is in degrees here and in radians in Bullet.
 */
#include "engine/physics/rigid_body.hpp"

#include <cmath>

#include "engine/core/registration.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_world.hpp"

namespace engine {

using detail::bt;
using detail::vec;

namespace {
// Gives the Bullet body just when it is in the world; one that exists but is inactive yields null.
btRigidBody* live(detail::BodySlot* s) { return s && s->rb && s->inWorld ? s->rb.get() : nullptr; }
}  // namespace

void RigidBody::pushSettings() {
    if (slot_ && slot_->rb) slot_->world->applySettings(*slot_);
}

void RigidBody::setMass(float m) {
    mass_ = m;
    pushSettings();
    // Suspension strength is per unit of mass: rebuild the wheels.
    if (slot_ && !slot_->wheels.empty()) {
        // The null makes the list differ from what sync collects, and the flag makes sync collect
        // at all. Both are needed for the rebuild.
        slot_->wheels.push_back(nullptr);
        slot_->world->wheelsDirty = true;
    }
}
void RigidBody::setDrag(float d) {
    drag_ = d;
    pushSettings();
}
void RigidBody::setAngularDrag(float d) {
    angularDrag_ = d;
    pushSettings();
}
void RigidBody::setUseGravity(bool g) {
    useGravity_ = g;
    pushSettings();
    // A sleeping body would not start to fall, or stop being pulled, until something woke it.
    if (auto* rb = live(slot_)) rb->activate(true);
}
void RigidBody::setCenterOfMass(Vec3 c) {
    centerOfMass_ = c;
    if (slot_) {
        // The shapes are placed relative to the body's frame, so their local poses have to be
        // worked out again.
        slot_->compoundDirty = true;
        slot_->writtenVersion = ~0ull;  // re-place the body about its new centre
        slot_->world->queue(*slot_);
    }
}

void RigidBody::setDebris(bool d) {
    if (isDebris_ == d) return;
    isDebris_ = d;
    // The group is chosen as the body joins the world; awake, it meets what it now touches.
    if (slot_ && slot_->rb && slot_->inWorld) {
        slot_->world->removeFromWorld(*slot_);
        slot_->world->addToWorld(*slot_);
        slot_->rb->activate(true);
    }
}

void RigidBody::setKinematic(bool k) {
    isKinematic_ = k;
    if (slot_ && slot_->rb) slot_->world->setKinematic(*slot_, k);
}

Vec3 RigidBody::velocity() const {
    if (slot_ && slot_->rb) return vec(slot_->rb->getLinearVelocity());
    return pendingVelocity_;
}

// The value is stored in all cases, but a kinematic body does not pass it to Bullet.
void RigidBody::setVelocity(Vec3 v) {
    pendingVelocity_ = v;
    if (slot_ && slot_->rb && !slot_->kinematic) {
        slot_->rb->setLinearVelocity(bt(v));
        slot_->rb->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (slot_ && slot_->rb) return vec(slot_->rb->getAngularVelocity()) * kRad2Deg;
    return pendingAngular_;
}

// Takes degrees per second: 90 reaches Bullet as about 1.57.
void RigidBody::setAngularVelocity(Vec3 d) {
    pendingAngular_ = d;
    if (slot_ && slot_->rb && !slot_->kinematic) {
        slot_->rb->setAngularVelocity(bt(d * kDeg2Rad));
        slot_->rb->activate(true);
    }
}

// Takes a point in world space and adds the part due to spin to the linear velocity. Before the
// Bullet body exists, spin is left out.
Vec3 RigidBody::pointVelocity(Vec3 p) const {
    if (!(slot_ && slot_->rb)) return pendingVelocity_;
    const btRigidBody& rb = *slot_->rb;
    return vec(rb.getVelocityInLocalPoint(bt(p) - rb.getCenterOfMassPosition()));
}

bool RigidBody::isSleeping() const {
    return slot_ && slot_->rb && slot_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    // A body with wheels is held awake for its vehicle, so the request is ignored for it.
    if (!(slot_ && slot_->rb) || slot_->kinematic || slot_->vehicle) return;
    slot_->rb->setLinearVelocity(btVector3(0, 0, 0));
    slot_->rb->setAngularVelocity(btVector3(0, 0, 0));
    slot_->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    if (slot_ && slot_->rb) slot_->rb->activate(true);
}

// Force and Acceleration act over the step, while Impulse and VelocityChange alter the velocity at
// once. Without a Bullet body, an impulse of 10 on a mass of 2 adds 5 to the pending velocity.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* rb = slot_ && slot_->rb ? slot_->rb.get() : nullptr;
    float m = std::max(mass_, 0.0001f);
    switch (mode) {
        case ForceMode::Force:
            if (rb)
                rb->applyCentralForce(bt(f));
            else
                pendingForce_ += f;
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division by it, so heavy and light bodies
            // gain the same speed.
            if (rb)
                rb->applyCentralForce(bt(f * m));
            else
                pendingForce_ += f * m;
            break;
        case ForceMode::Impulse:
            if (rb)
                rb->applyCentralImpulse(bt(f));
            else
                pendingVelocity_ += f / m;
            break;
        case ForceMode::VelocityChange:
            if (rb)
                rb->applyCentralImpulse(bt(f * m));
            else
                pendingVelocity_ += f;
            break;
    }
    if (rb) rb->activate(true);
}

void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* rb = slot_ && slot_->rb ? slot_->rb.get() : nullptr;
    // Without a Bullet body the push acts at the centre and its turning effect is lost. A
    // kinematic body ignores it, as addForce returns at once.
    if (!rb || isKinematic_) {
        addForce(f, mode);
        return;
    }
    float m = std::max(mass_, 0.0001f);
    btVector3 rel = bt(p) - rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb->applyForce(bt(f), rel);
            break;
        case ForceMode::Acceleration:
            rb->applyForce(bt(f * m), rel);
            break;
        case ForceMode::Impulse:
            rb->applyImpulse(bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            rb->applyImpulse(bt(f * m), rel);
            break;
    }
    rb->activate(true);
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* rb = slot_ && slot_->rb ? slot_->rb.get() : nullptr;
    // There is no pending torque, so a call made before the Bullet body exists has no effect.
    if (!rb || isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            rb->applyTorque(bt(t));
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse inertia gives the inertia itself, so the torque produces the
            // requested angular acceleration whatever the body's mass and shape.
            rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * bt(t));
            break;
        case ForceMode::Impulse:
            rb->applyTorqueImpulse(bt(t));
            break;
        case ForceMode::VelocityChange:
            rb->applyTorqueImpulse(rb->getInvInertiaTensorWorld().inverse() * bt(t));
            break;
    }
    rb->activate(true);
}

void RigidBody::addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    Vec3 com = transform().position() + transform().rotation() * centerOfMass_;
    if (slot_ && slot_->rb) com = vec(slot_->rb->getCenterOfMassPosition());
    // Raising the push: the blast acts as if from below its centre.
    Vec3 from = centre - Vec3(0, upwardsModifier, 0);
    Vec3 d = com - from;
    // Distance is measured from the true centre; the lowered point affects just the direction.
    float dist = glm::length(com - centre);
    if (radius > 0 && dist > radius) return;
    // The push fades in a straight line: at distance 4 with radius 10 it is 0.6 of the force. A
    // radius of 0 gives full force at any distance.
    float scale = radius > 0 ? 1 - dist / radius : 1;
    float len = glm::length(d);
    // With no usable direction the body is pushed straight up, which avoids dividing by zero.
    Vec3 dir = len > 1e-6f ? d / len : Vec3(0, 1, 0);
    addForce(dir * (force * scale), mode);
}

void RigidBody::describe(TypeBuilder<RigidBody>& b) {
    GW_FIELD(b, mass_).range(0, 1e6);
    GW_FIELD(b, drag_).range(0, 1e4);
    GW_FIELD(b, angularDrag_).range(0, 1e4);
    GW_FIELD(b, useGravity_);
    GW_FIELD(b, isKinematic_);
    GW_FIELD(b, isDebris_);
    GW_FIELD(b, centerOfMass_);
    // This field is the stored velocity, which a new Bullet body starts with, and not the current
    // one of a moving body.
    b.field("velocity", &RigidBody::pendingVelocity_);
    b.op("WakeUp", &RigidBody::wakeUp);
    b.op("Sleep", &RigidBody::sleep);
    b.op("SetKinematic", &RigidBody::setKinematic);
}

}  // namespace engine
