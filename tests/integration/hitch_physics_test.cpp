// The real tow truck and its flatbed on flat ground: reversing into a jackknife stops the pair, and a
// trailer caught inside the truck pushes it gently instead of throwing it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "machinery/trailer_system.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using engine::Vec3;

struct Pair {
    testing_support::TestWorld w;
    engine::SceneObject* truck = nullptr;
    TrailerSystem* hitch = nullptr;
    engine::RigidBody* body = nullptr;
    Pair() {
        w.attachGame();
        EXPECT_TRUE(w.rt().instantiate("test/ground"));
        truck = w.rt().instantiate("vehicles/tow_truck_flatbed", Vec3(0), engine::Quat(1, 0, 0, 0));
        if (!truck) {
            ADD_FAILURE() << "no tow truck";
            return;
        }
        hitch = truck->getComponent<TrailerSystem>();
        body = truck->getComponent<engine::RigidBody>();
        steps(50);  // settle on the wheels, the trailer hitched on the first frame
        EXPECT_TRUE(hitch && hitch->trailer());
    }
    void steps(int n) { w.frames(n, 1.0 / 60.0); }
    float fold() {
        auto heading = [](engine::SceneObject& o) {
            Vec3 f = o.transform().forward();
            return glm::degrees(std::atan2(f.x, f.z));
        };
        return engine::deltaAngle(heading(*truck), heading(*hitch->trailer()));
    }
};

TEST(HitchPhysics, ReversingIntoAJackknifeStopsThePairAndDrivingOnStraightensIt) {
    Pair p;
    ASSERT_TRUE(p.hitch && p.hitch->trailer());
    p.w.key(KeyCode::S, true);
    p.w.key(KeyCode::D, true);
    float widest = 0, fastest = 0, lowest = 1;
    bool stoppedFolded = false;
    for (int i = 0; i < 12 * 60; ++i) {
        p.steps(1);
        widest = std::max(widest, std::abs(p.fold()));
        // Once folded to the limit, the truck comes to a stop although reverse and full lock are held.
        if (widest > TrailerSystem::kJackknifeAngle - 1 && glm::length(p.body->velocity()) < 0.3f)
            stoppedFolded = true;
        fastest = std::max(fastest, glm::length(p.body->velocity()));
        lowest = std::min(lowest, p.truck->transform().up().y);
    }
    EXPECT_GT(widest, TrailerSystem::kJackknifeAngle - 1);
    EXPECT_LT(widest, TrailerSystem::kJackknifeAngle + TrailerSystem::kMaxTurnPerFrame);
    EXPECT_TRUE(stoppedFolded);
    EXPECT_LT(fastest, 4.0f);  // never above its 12 km/h reverse
    EXPECT_GT(lowest, 0.95f);
    EXPECT_LT(p.truck->transform().position().y, 0.3f);
    // Forward and straight: the fold comes out and the pair drives on.
    p.w.key(KeyCode::S, false);
    p.w.key(KeyCode::D, false);
    p.w.key(KeyCode::W, true);
    p.steps(6 * 60);
    EXPECT_LT(std::abs(p.fold()), 20.0f);
    EXPECT_GT(glm::length(p.body->velocity()), 3.0f);
}

TEST(HitchPhysics, ATrailerCaughtInsideTheTruckNeitherPushesNorThrowsIt) {
    Pair p;
    ASSERT_TRUE(p.hitch && p.hitch->trailer());
    // A part of the trailer reaching into the truck's rear body, as a swing past any limit would put it,
    // and a load on the trailer added after the hitch: neither touches the truck that tows them.
    auto* intruder = p.hitch->trailer()->addComponent<engine::BoxCollider>();
    intruder->setSize({1.6f, 0.8f, 2.0f});
    intruder->setCenter({0.6f, 0.9f, 1.6f});
    const Vec3 start = p.truck->transform().position();
    float fastest = 0;
    for (int i = 0; i < 3 * 60; ++i) {
        p.steps(1);
        fastest = std::max(fastest, glm::length(p.body->velocity()));
    }
    EXPECT_LT(fastest, 0.5f);
    EXPECT_LT(glm::length(p.truck->transform().position() - start), 0.2f);
    auto* physics = p.w.rt().system<engine::PhysicsSystem>();
    ASSERT_TRUE(physics);
    EXPECT_TRUE(physics->collisionIgnored(*p.body, *p.hitch->trailer()->getComponent<engine::RigidBody>()));
    // Unhitched, the pair is forgotten with the trailer; a fresh one is kept clear again.
    p.hitch->RemoveTrailer();
    p.steps(1);
    p.hitch->AddTrailer({"vehicles/flatbed_trailer"});
    ASSERT_TRUE(p.hitch->trailer());
    EXPECT_TRUE(physics->collisionIgnored(*p.body, *p.hitch->trailer()->getComponent<engine::RigidBody>()));
}

}  // namespace
