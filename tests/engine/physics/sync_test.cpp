// The simulation follows the scene by looking only at what changed: a body is synced again only when
// something happened to it, to one of its colliders, or to a wheel.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

TEST(Sync, OnlyBodiesSomethingHappenedToAreSyncedAgain) {
    PhysicsWorld w;
    w.ground();
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 5; ++i) {
        BoxCollider* c = w.box("Crate", {float(i) * 2.0f, 0.5f, 0}, {1, 1, 1});
        crates.push_back(w.body(&c->object(), 10));
    }
    BoxCollider* loose = w.box("Loose", {0, 5, 8}, {1, 1, 1});
    // A panel: a tree of objects without physics.
    SceneObject* panel = w.object("Panel", {0, 0, 0});
    for (int i = 0; i < 10; ++i) w.object("Item", {0, 0, 0}, panel)->addComponent<Component>();
    w.steps(2);
    ASSERT_EQ(w.physics().bodyCount(), 5);

    SceneObject* first = &crates[0]->object();
    struct Case {
        const char* change;
        std::function<void()> apply;
        uint64_t synced;  // bodies synced by the next step
        int bodies, statics, triggers;
        RigidBody* looseBody;  // the body the loose collider belongs to
    };
    const Case cases[] = {
        {"panel off", [&] { panel->setActive(false); }, 0, 5, 2, 0, nullptr},
        {"panel on", [&] { panel->setActive(true); }, 0, 5, 2, 0, nullptr},
        {"body off", [&] { first->setActive(false); }, 1, 4, 2, 0, nullptr},
        {"body on", [&] { first->setActive(true); }, 1, 5, 2, 0, nullptr},
        {"collider under a body", [&] { loose->transform().setParent(&crates[1]->transform()); }, 1, 5, 1, 0,
         crates[1]},
        {"collider disabled", [&] { loose->setEnabled(false); }, 1, 5, 1, 0, crates[1]},
        {"collider enabled", [&] { loose->setEnabled(true); }, 1, 5, 1, 0, crates[1]},
        {"static becomes a trigger",
         [&] { w.rt().find("Ground")->getComponent<BoxCollider>()->setTrigger(true); }, 0, 5, 0, 1,
         crates[1]},
        {"body destroyed", [&] { w.rt().destroy(crates[1]); }, 0, 4, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        uint64_t before = w.physics().bodySyncCount();
        c.apply();
        w.steps(1);
        EXPECT_EQ(w.physics().bodySyncCount() - before, c.synced);
        EXPECT_EQ(w.physics().bodyCount(), c.bodies);
        EXPECT_EQ(w.physics().staticColliderCount(), c.statics);
        EXPECT_EQ(w.physics().triggerCount(), c.triggers);
        EXPECT_EQ(loose->attachedRigidbody(), c.looseBody);
    }
}

}  // namespace
