// Rigid bodies: kinematic switching, velocity, explosion force, compounds that change, debris.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

TEST(RigidBody, KinematicMidFlightHoldsThenFallsFromRest) {
    PhysicsWorld w;
    auto* ball = w.object("Ball", {0, 50, 0});
    ball->addComponent<SphereCollider>();
    auto* rb = w.body(ball);
    w.steps(25);  // half a second of falling
    EXPECT_LT(rb->velocity().y, -4.0f);
    float heldAt = ball->transform().position().y;
    rb->setKinematic(true);
    w.steps(25);
    EXPECT_FLOAT_EQ(ball->transform().position().y, heldAt);
    EXPECT_EQ(rb->velocity(), Vec3(0));
    // Kinematic: the transform leads, and moving it moves the body's collider too.
    ball->transform().setPosition({0, 30, 0});
    w.steps(1);
    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({0, 40, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 30.5f, 0.01f);
    rb->setKinematic(false);
    w.steps(5);
    // From rest: v = g t after five steps (give or take one step of integration order).
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.1f, 0.2f);
    EXPECT_LT(ball->transform().position().y, 30.0f);
}

TEST(RigidBody, ZeroingTheVelocityStopsADriftingBody) {
    PhysicsWorld w;
    auto* o = w.object("Puck", {0, 5, 0});
    o->addComponent<BoxCollider>();
    auto* rb = w.body(o, 2, false);
    rb->setVelocity({3, 0, 4});  // before it joins the simulation: kept and applied
    w.steps(10);
    EXPECT_NEAR(o->transform().position().x, 0.6f, 1e-3f);
    EXPECT_NEAR(o->transform().position().z, 0.8f, 1e-3f);
    rb->setVelocity(Vec3(0));
    Vec3 at = o->transform().position();
    w.steps(10);
    EXPECT_EQ(o->transform().position(), at);
    EXPECT_EQ(rb->velocity(), Vec3(0));
}

TEST(RigidBody, ExplosionPushesAwayFromItsCentreAndFadesWithDistance) {
    PhysicsWorld w;
    const Vec3 centre{0, 0, 0};
    struct Case {
        Vec3 at;
        bool pushed;
    };
    const Case cases[] = {
        {{1, 1, 1}, true}, {{2, 0, 0}, true}, {{0, 0, -3}, true}, {{-4, 2, 0}, true}, {{12, 0, 0}, false}};
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases) {
        auto* o = w.object("Piece", c.at);
        o->addComponent<SphereCollider>()->setRadius(0.1f);
        bodies.push_back(w.body(o, 1, false));
    }
    w.steps(1);
    for (auto* b : bodies) b->addExplosionForce(500, centre, 10, 0, ForceMode::Impulse);
    w.steps(1);
    float lastSpeed = 1e9f;
    for (size_t i = 0; i < bodies.size(); ++i) {
        Vec3 v = bodies[i]->velocity();
        if (!cases[i].pushed) {
            EXPECT_EQ(v, Vec3(0)) << i;
            continue;
        }
        Vec3 away = glm::normalize(cases[i].at - centre);
        EXPECT_GT(glm::dot(glm::normalize(v), away), 0.999f) << i;
        float dist = glm::length(cases[i].at - centre);
        EXPECT_NEAR(glm::length(v), 500 * (1 - dist / 10), 0.5f) << i;
        EXPECT_LT(glm::length(v), lastSpeed) << i;  // cases run outward
        lastSpeed = glm::length(v);
    }
}

// Debris passes through other debris but lands on the ground and on other bodies, and rays see it;
// a body made debris while in the world (or made solid again) changes at once.
TEST(RigidBody, DebrisTouchesEverythingButOtherDebris) {
    PhysicsWorld w;
    w.ground();
    auto drop = [&](const std::string& name, Vec3 at) {
        return w.body(&w.box(name, at, {1, 0.2f, 1})->object());
    };
    RigidBody* crate = drop("Crate", {5, 0.1f, 0});  // a plain body on the ground
    RigidBody* low = drop("Low", {0, 0.1f, 0});
    RigidBody* high = drop("High", {0, 2, 0});
    RigidBody* onCrate = drop("OnCrate", {5, 2, 0});
    low->setDebris(true);
    high->setDebris(true);
    onCrate->setDebris(true);
    w.steps(100);
    EXPECT_NEAR(high->transform().position().y, 0.1f, 0.05f);     // through the other piece, onto the ground
    EXPECT_NEAR(onCrate->transform().position().y, 0.3f, 0.05f);  // stacked on the plain body
    EXPECT_NEAR(crate->transform().position().y, 0.1f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({5, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidbody(), onCrate);

    high->setDebris(false);  // solid again: pushed out of the piece it lies in
    w.steps(50);
    EXPECT_GT(std::fabs(high->transform().position().y - low->transform().position().y), 0.15f);
}

// Two bodies told to pass through each other do so, already touching or not, and meet again when told;
// everything else still stops them.
TEST(RigidBody, IgnoredPairsPassThroughEachOtherOnly) {
    PhysicsWorld w;
    w.ground();
    auto drop = [&](const std::string& name, Vec3 at) {
        return w.body(&w.box(name, at, {1, 0.2f, 1})->object());
    };
    RigidBody* base = drop("Base", {0, 0.1f, 0});
    RigidBody* ghost = drop("Ghost", {0, 2, 0});
    RigidBody* other = drop("Other", {0, 4, 0});
    w.physics().ignoreCollision(*base, *ghost);
    EXPECT_TRUE(w.physics().collisionIgnored(*ghost, *base));
    w.steps(100);
    EXPECT_NEAR(ghost->transform().position().y, 0.1f, 0.05f);  // through the base, onto the ground
    EXPECT_NEAR(other->transform().position().y, 0.3f, 0.05f);  // stacked: the pair with it still meets

    // Lying inside each other, they are told to meet: pushed apart.
    w.physics().ignoreCollision(*base, *ghost, false);
    EXPECT_FALSE(w.physics().collisionIgnored(*base, *ghost));
    w.steps(50);
    EXPECT_GT(std::fabs(ghost->transform().position().y - base->transform().position().y), 0.15f);

    // Touching now, told to pass: the contact goes at once.
    RigidBody* lid = drop("Lid", {5, 0.3f, 0});
    RigidBody* box = drop("Box", {5, 0.1f, 0});
    w.steps(20);
    w.physics().ignoreCollision(*lid, *box);
    w.steps(60);
    EXPECT_NEAR(lid->transform().position().y, 0.1f, 0.05f);
    // The box goes with the pair still held: nothing is left pointing at it (the sanitizers watch).
    w.rt().destroy(&box->object());
    w.steps(10);
    EXPECT_NEAR(lid->transform().position().y, 0.1f, 0.05f);
}

// Pieces at rest stop costing steps soon: debris falls asleep well before a plain body would.
TEST(RigidBody, DebrisAtRestFallsAsleepSooner) {
    PhysicsWorld w;
    w.ground();
    RigidBody* plain = w.body(&w.box("Plain", {0, 0.3f, 0}, {1, 0.2f, 1})->object());
    RigidBody* piece = w.body(&w.box("Piece", {3, 0.3f, 0}, {1, 0.2f, 1})->object());
    piece->setDebris(true);
    int plainAt = -1, pieceAt = -1;
    for (int i = 0; i < 250 && (plainAt < 0 || pieceAt < 0); ++i) {
        w.steps(1);
        if (plainAt < 0 && plain->isSleeping()) plainAt = i;
        if (pieceAt < 0 && piece->isSleeping()) pieceAt = i;
    }
    ASSERT_GE(plainAt, 0);
    ASSERT_GE(pieceAt, 0);
    EXPECT_LT(pieceAt, 50);            // about half a second after it came to rest (steps of 0.02 s)
    EXPECT_GT(plainAt - pieceAt, 50);  // the plain body waits its two seconds
    EXPECT_NEAR(piece->transform().position().y, 0.1f, 0.02f);
}

TEST(RigidBody, ColliderMovedToAnotherBodyJoinsItsCompound) {
    PhysicsWorld w;
    w.ground();
    auto* holder = w.object("Holder", {-5, 3, 0});
    w.body(holder)->setKinematic(true);
    auto* plate = w.box("Plate", {0, 0, 0}, {2, 0.5f, 2}, false, holder);
    auto* cart = w.object("Cart", {5, 3, 0});
    auto* cartBody = w.body(cart, 5);
    w.steps(1);
    EXPECT_EQ(plate->attachedRigidbody(), holder->getComponent<RigidBody>());
    plate->transform().setParent(&cart->transform(), false);
    plate->transform().setLocalPosition(Vec3(0));
    w.steps(150);
    EXPECT_EQ(plate->attachedRigidbody(), cartBody);
    // The cart stands on the plate now instead of falling through the ground.
    EXPECT_NEAR(cart->transform().position().y, 0.25f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({-5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().name(), "Ground");
    ASSERT_TRUE(w.physics().raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().name(), "Plate");
}

TEST(RigidBody, BodyWithoutCollidersFallsThroughAndSleepingWakes) {
    PhysicsWorld w;
    w.ground();
    auto* ghost = w.object("Ghost", {0, 1, 0});
    auto* g = w.body(ghost);
    auto* crate = w.box("Crate", {3, 0.5f, 0}, {1, 1, 1});
    auto* c = w.body(&crate->object());
    w.steps(200);
    EXPECT_LT(ghost->transform().position().y, -10.0f);
    EXPECT_TRUE(c->isSleeping());
    EXPECT_FALSE(g->isSleeping());
    c->addForce({0, 500, 0}, ForceMode::Impulse);
    EXPECT_FALSE(c->isSleeping());
    w.steps(5);
    EXPECT_GT(crate->transform().position().y, 1.0f);
}

}  // namespace
