/*
 * Builds scenes for physics tests and records what the simulation tells their objects.
 * PhysicsWorld puts a PhysicsSystem into a TestWorld's runtime and makes objects, colliders and
 * bodies there; steps then runs the simulation. A Recorder added to an object turns the callbacks
 * it receives into strings for a test to compare. Tests therefore set up or change the scene,
 * step, and then read the notes, which pile up over the recorder's life.
 */
#pragma once
// A headless runtime with the physics system, one fixed step per frame, and small builders.
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "tests/support/test_world.hpp"

namespace physics_test {

// Writes every notification it gets as "<own object>:<event>:<other object>".
struct Recorder : engine::Component {
    std::vector<std::string> seen;
    std::vector<engine::Collision> collisions;  // copies of the enter notifications
    // The own name comes first, so when Chassis enters Zone its recorder notes Chassis:enter:Zone.
    void note(const char* ev, const engine::Component& other) {
        seen.push_back(name() + ":" + ev + ":" + other.name());
    }
    engine::Collider* entered = nullptr;  // the last trigger entry's argument
    void onTriggerEnter(engine::Collider& o) override {
        note("enter", o);
        entered = &o;
    }
    void onTriggerStay(engine::Collider& o) override { note("stay", o); }
    void onTriggerExit(engine::Collider& o) override { note("exit", o); }
    void onCollisionEnter(const engine::Collision& c) override {
        // The c prefix keeps collision entries apart from trigger ones, so center means collision
        // enter.
        note("center", *c.collider);
        collisions.push_back(c);
    }
    void onCollisionStay(const engine::Collision& c) override { note("cstay", *c.collider); }
    void onCollisionExit(const engine::Collision& c) override { note("cexit", *c.collider); }
    void onTriggerEnter2D(engine::Collider2D& o) override { note("enter2d", o); }
    void onTriggerStay2D(engine::Collider2D& o) override { note("stay2d", o); }
    void onTriggerExit2D(engine::Collider2D& o) override { note("exit2d", o); }
    // Counts whole entries that are equal to the given one, each comparison adding 0 or 1; a
    // partial match counts nothing.
    int count(const std::string& entry) const {
        int n = 0;
        for (auto& s : seen) n += s == entry;
        return n;
    }
};

inline void registerTestTypes(engine::Registry& r) { r.type<Recorder>("PhysicsRecorder"); }

class PhysicsWorld {
  public:
    explicit PhysicsWorld(std::string assets = testing_support::realAssets())
        : world_(std::move(assets), registerTestTypes) {
        // The runtime takes ownership of the system, and physics_ merely points to it.
        physics_ = world_.rt().addSystem(std::make_unique<engine::PhysicsSystem>());
    }
    engine::Runtime& rt() { return world_.rt(); }
    testing_support::TestWorld& world() { return world_; }
    engine::PhysicsSystem& physics() { return *physics_; }
    // One frame holding exactly one fixed step.
    void steps(int n) { world_.frames(n, rt().time().fixedDelta()); }

    // With a parent, pos is local to that parent; without one it is a world position.
    engine::SceneObject* object(const std::string& name, engine::Vec3 pos,
                                engine::SceneObject* parent = nullptr) {
        auto* o = rt().createObject(name, parent ? &parent->transform() : nullptr);
        if (parent)
            o->transform().setLocalPosition(pos);
        else
            o->transform().setPosition(pos);
        return o;
    }
    engine::BoxCollider* box(const std::string& name, engine::Vec3 pos, engine::Vec3 size,
                             bool trigger = false, engine::SceneObject* parent = nullptr) {
        auto* c = object(name, pos, parent)->addComponent<engine::BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return c;
    }
    engine::RigidBody* body(engine::SceneObject* o, float mass = 1, bool gravity = true) {
        auto* b = o->addComponent<engine::RigidBody>();
        b->setMass(mass);
        b->setUseGravity(gravity);
        return b;
    }
    // The centre lies half the 1 m thickness down, so the top surface is at Y 0 and heights in the
    // tests can be read from there.
    engine::BoxCollider* ground() { return box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }

  private:
    testing_support::TestWorld world_;
    engine::PhysicsSystem* physics_;
};

}  // namespace physics_test
