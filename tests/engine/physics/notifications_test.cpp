// Trigger and collision notifications: who gets them, when, and what they carry.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;
using physics_test::Recorder;

namespace {

// A kinematic "vehicle" root with a child collider, driven through a static trigger along +Z.
struct TriggerScene {
    PhysicsWorld w;
    SceneObject* root;
    BoxCollider* chassis;
    BoxCollider* trigger;
    Recorder *rootRec, *chassisRec, *triggerRec;
    TriggerScene() {
        root = w.object("Vehicle", {0, 1, -5});
        w.body(root)->setKinematic(true);
        chassis = w.box("Chassis", {0, 0, 0}, {1, 1, 1}, false, root);
        chassis->object().setTag("Player");
        trigger = w.box("Zone", {0, 1, 0}, {2, 2, 2}, true);
        rootRec = root->addComponent<Recorder>();
        chassisRec = chassis->object().addComponent<Recorder>();
        triggerRec = trigger->object().addComponent<Recorder>();
    }
    void moveTo(float z) { root->transform().setPosition({0, 1, z}); }
};

TEST(Triggers, EnterStayExitReachBothSidesAndTheBodyOwner) {
    TriggerScene s;
    s.w.steps(2);
    EXPECT_TRUE(s.triggerRec->seen.empty());
    s.moveTo(0);
    s.w.steps(4);
    s.moveTo(-5);
    s.w.steps(2);
    // Enter once, stay on each later step inside, exit once; the root hears through its child collider.
    for (auto* r : {s.rootRec, s.chassisRec}) {
        EXPECT_EQ(r->count(r->name() + ":enter:Zone"), 1) << r->name();
        EXPECT_EQ(r->count(r->name() + ":stay:Zone"), 3) << r->name();
        EXPECT_EQ(r->count(r->name() + ":exit:Zone"), 1) << r->name();
    }
    EXPECT_EQ(s.triggerRec->seen,
              (std::vector<std::string>{"Zone:enter:Chassis", "Zone:stay:Chassis", "Zone:stay:Chassis",
                                        "Zone:stay:Chassis", "Zone:exit:Chassis"}));
}

TEST(Triggers, OtherColliderArgumentCarriesTagParentAndBody) {
    TriggerScene s;
    s.moveTo(0);
    s.w.steps(1);
    ASSERT_EQ(s.triggerRec->entered, s.chassis);
    Collider& other = *s.triggerRec->entered;
    EXPECT_EQ(other.tag(), "Player");
    ASSERT_NE(other.transform().parent(), nullptr);
    EXPECT_EQ(other.transform().parent()->object().name(), "Vehicle");
    EXPECT_EQ(other.attachedRigidbody(), s.root->getComponent<RigidBody>());
    // The vehicle's side is handed the trigger, which has no body.
    ASSERT_EQ(s.rootRec->entered, s.trigger);
    EXPECT_EQ(s.rootRec->entered->attachedRigidbody(), nullptr);
}

TEST(Triggers, DisablingOrDestroyingSendsNoExitAndReenablingEntersAgain) {
    enum class Cut { DisableCollider, DeactivateObject, DestroyCollider };
    for (Cut cut : {Cut::DisableCollider, Cut::DeactivateObject, Cut::DestroyCollider}) {
        TriggerScene s;
        s.moveTo(0);
        s.w.steps(2);
        switch (cut) {
            case Cut::DisableCollider:
                s.chassis->setEnabled(false);
                break;
            case Cut::DeactivateObject:
                s.chassis->object().setActive(false);
                break;
            case Cut::DestroyCollider:
                s.w.rt().destroy(s.chassis);
                break;
        }
        s.w.steps(3);
        EXPECT_EQ(s.triggerRec->count("Zone:exit:Chassis"), 0) << int(cut);
        EXPECT_EQ(s.rootRec->count("Vehicle:exit:Zone"), 0) << int(cut);
        EXPECT_EQ(s.triggerRec->count("Zone:stay:Chassis"), 1) << int(cut);  // the step before the cut
        if (cut == Cut::DisableCollider) {
            s.chassis->setEnabled(true);
            s.w.steps(1);
            EXPECT_EQ(s.triggerRec->count("Zone:enter:Chassis"), 2);
        }
    }
}

TEST(Triggers, NeedABodyOnOneSide) {
    PhysicsWorld w;
    auto* zone = w.box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* rec = zone->object().addComponent<Recorder>();
    w.box("StaticBlock", {0, 0, 0}, {1, 1, 1});
    auto* other = w.box("StaticZone", {0, 0.5f, 0}, {1, 1, 1}, true);
    w.steps(2);
    EXPECT_TRUE(rec->seen.empty());
    // A body under the second trigger makes it count.
    w.body(&other->object())->setKinematic(true);
    w.steps(1);
    EXPECT_EQ(rec->seen, std::vector<std::string>{"Zone:enter:StaticZone"});
}

TEST(Collisions, DroppedBodyReportsImpactVelocityAndContacts) {
    PhysicsWorld w;
    auto* ground = w.ground();
    auto* groundRec = ground->object().addComponent<Recorder>();
    const float h = 5;  // drop height of the box's bottom face
    auto* crate = w.box("Crate", {0, h + 0.5f, 0}, {1, 1, 1});
    w.body(&crate->object(), 10);
    auto* rec = crate->object().addComponent<Recorder>();
    w.steps(150);
    ASSERT_EQ(rec->collisions.size(), 1u);
    ASSERT_EQ(groundRec->collisions.size(), 1u);
    const Collision& c = rec->collisions[0];
    EXPECT_EQ(c.collider, ground);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.thisCollider, crate);
    // Other minus this: the ground is still, the crate came down at about sqrt(2 g h).
    float impact = std::sqrt(2 * 9.81f * h);
    EXPECT_NEAR(c.relativeVelocity.y, impact, 0.25f);
    EXPECT_NEAR(c.relativeVelocity.x, 0, 1e-3f);
    ASSERT_FALSE(c.contacts.empty());
    for (auto& p : c.contacts) {
        EXPECT_NEAR(p.point.y, 0, 0.1f);
        EXPECT_GT(p.normal.y, 0.99f);  // from the ground toward the crate
    }
    // The ground's view is the mirror image.
    const Collision& g = groundRec->collisions[0];
    EXPECT_EQ(g.collider, crate);
    EXPECT_EQ(g.rigidbody, crate->object().getComponent<RigidBody>());
    EXPECT_NEAR(g.relativeVelocity.y, -impact, 0.25f);
    EXPECT_LT(g.contacts[0].normal.y, -0.99f);
    // Resting on the ground it stays in contact every step.
    EXPECT_GT(rec->count("Crate:cstay:Ground"), 50);
    EXPECT_EQ(rec->count("Crate:cexit:Ground"), 0);
    // Lifted clear, it leaves.
    crate->object().transform().setPosition({0, 10, 0});
    w.steps(1);
    EXPECT_EQ(rec->count("Crate:cexit:Ground"), 1);
}

}  // namespace
