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

namespace {

// A spawned copy's box is built as the copy is made, so joining the world builds nothing more (a copy
// scaled before it joins is built again at its new size); a destroyed collider's slot serves the next
// one, which the world then finds where it stands and not where the old one stood.
TEST(Sync, CopiesBuildTheirShapesWhenMadeAndNewCollidersTakeTheSlotsOfGoneOnes) {
    PhysicsWorld w;
    BoxCollider* proto = w.box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    proto->object().setActive(false);
    w.steps(1);
    auto hitAt = [&](float x, Collider** what = nullptr) {
        RaycastHit hit;
        const bool any = w.physics().raycast({x, 10, 0}, {0, -1, 0}, hit, 50);
        if (what) *what = any ? hit.collider : nullptr;
        return any ? 10 - hit.distance : -1.0f;  // the top of what it hit
    };
    const uint64_t built = w.physics().shapeBuildCount();
    SceneObject* a = w.rt().instantiate(proto->object(), {5, 0.5f, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(w.physics().shapeBuildCount(), built + 1);
    a->setActive(true);
    w.steps(1);
    EXPECT_EQ(w.physics().shapeBuildCount(), built + 1);
    Collider* seen = nullptr;
    EXPECT_NEAR(hitAt(5, &seen), 1.0f, 1e-3f);
    EXPECT_EQ(seen, a->getComponent<BoxCollider>());

    SceneObject* tall = w.rt().instantiate(proto->object(), {-5, 0.5f, 0}, Quat(1, 0, 0, 0));
    tall->transform().setLocalScale({1, 3, 1});
    tall->setActive(true);
    w.steps(1);
    EXPECT_EQ(w.physics().shapeBuildCount(), built + 3);
    EXPECT_NEAR(hitAt(-5), 2.0f, 1e-3f);  // 3 m tall about a centre 0.5 m up

    w.rt().destroy(a);
    w.steps(1);
    EXPECT_LT(hitAt(5), 0.0f);
    SceneObject* b = w.rt().instantiate(proto->object(), {10, 0.5f, 0}, Quat(1, 0, 0, 0));
    b->setActive(true);
    w.steps(1);
    EXPECT_LT(hitAt(5), 0.0f);
    EXPECT_NEAR(hitAt(10, &seen), 1.0f, 1e-3f);
    EXPECT_EQ(seen, b->getComponent<BoxCollider>());
    EXPECT_NEAR(hitAt(-5), 2.0f, 1e-3f);
    EXPECT_LT(hitAt(0), 0.0f);  // the inactive original is not in the world
}

}  // namespace

namespace {

// Copies kept for spawning get their slots when they are made; a scene load that drops them unspent
// gives those slots back, so playing the same level again and again keeps as many as playing it once.
TEST(Sync, KeptCopiesDroppedByASceneLoadGiveTheirSlotsBack) {
    PhysicsWorld w;
    ASSERT_TRUE(w.rt().loadScene("PhysicsTest"));
    w.steps(1);
    const size_t once = w.physics().slotCount();
    ASSERT_GT(once, 0u);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(w.rt().keepInstances("test/vehicle", 3), 3);
        EXPECT_GT(w.physics().slotCount(), once);
        ASSERT_TRUE(w.rt().loadScene("PhysicsTest"));
        w.steps(1);
        EXPECT_EQ(w.physics().slotCount(), once) << "round " << round;
    }
}

}  // namespace
