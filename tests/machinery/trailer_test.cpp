// The tow hitch on a small fixture (a vehicle stand-in with its hitch point and the gameplay camera): one
// trailer at a time, the damped turn after the vehicle, unhitching by mode, the cargo variant by load
// number, the guide arrow, and a carried object touching the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "camera/offroad_camera_controller.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "machinery/cargo_strap.hpp"
#include "machinery/player_arrow_script.hpp"
#include "machinery/trailer_movement.hpp"
#include "machinery/trailer_system.hpp"
#include "machinery/vehicle_action.hpp"
#include "openworld/open_world_manager.hpp"
#include "tests/support/test_world.hpp"

namespace {

// Boots a test world on the real assets, builds a bare truck with a TrailerSystem and a camera
// rig, then reads back what hitching, unhitching and driving the arrow leave behind. Most hitch
// tests judge the result from outside, by counting live trailers and reading the rig's
// MinDistance, as well as by the hitch's own flags. The game mode is shared state on
// GameManager::Instance and decides how a hitch and a removal behave, so it has to be set before
// the call it should govern. A frame is stepped between a hitch or removal and the count of
// trailers.
constexpr const char* kTrailer = "vehicles/flatbed_trailer";

struct Hitch : ::testing::Test {
    testing_support::TestWorld w{testing_support::realAssets()};
    engine::SceneObject* vehicle = nullptr;
    engine::SceneObject* point = nullptr;
    TrailerSystem* hitch = nullptr;
    OffroadCameraController* rig = nullptr;

    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ASSERT_TRUE(GameManager::Instance);
        ASSERT_TRUE(w.rt().loadScene(2));  // a scene that stays: the start-up scene moves on after a second
        w.step();
        mode(GameManager::GameMode::ChallangeMode);
        rig = w.rt().createObject("Main Camera")->addComponent<OffroadCameraController>();
        rig->MinDistance = 5;
        rig->MaxDistance = 18;
        vehicle = w.rt().createObject("Truck");
        vehicle->addComponent<engine::RigidBody>()->setKinematic(true);  // held still: the tests pose it
        point = w.rt().createObject("TowHitch", &vehicle->transform());
        point->transform().setLocalPosition({0, 0.5f, -4.25f});
        hitch = vehicle->addComponent<TrailerSystem>();
        hitch->ConnectionPoint = point;
    }
    void mode(GameManager::GameMode m) { GameManager::Instance->_currentGameMode = m; }
    int trailers() {
        std::vector<TrailerMovement*> all;
        w.rt().findObjectsOfType(all);
        return static_cast<int>(all.size());
    }
};

TEST_F(Hitch, OneTrailerAtATimeAndTheCameraWidensOnce) {
    hitch->AddTrailer({kTrailer});
    w.step();
    ASSERT_TRUE(hitch->trailer());
    EXPECT_TRUE(hitch->traillerAdded());
    EXPECT_TRUE(hitch->LevelHasTrailer);  // the first hitch outside the open world marks the level
    EXPECT_EQ(rig->MinDistance, 13);
    EXPECT_LT(rig->MinDistance, rig->MaxDistance);
    // A value the hitch would not leave behind: if the second AddTrailer widened the view again, 6
    // would be overwritten.
    rig->MinDistance = 6;
    hitch->AddTrailer({kTrailer});
    w.step();
    EXPECT_EQ(trailers(), 1);
    EXPECT_EQ(rig->MinDistance, 6);  // not even the camera changes
}

TEST_F(Hitch, AChallengeHitchLeavesTheVehicleDrivableTheOpenWorldHoldsIt) {
    auto* body = vehicle->getComponent<engine::RigidBody>();
    for (auto [m, held] :
         {std::pair{GameManager::GameMode::ChallangeMode, false}, {GameManager::GameMode::OpenWorld, true}}) {
        SCOPED_TRACE(GameManager::modeName(m));
        mode(m);
        // Freed before each hitch, so a kinematic body afterwards can only come from this round.
        // The removal below clears the last round's trailer; on the first round there is none and
        // the call must do no harm.
        body->setKinematic(false);
        hitch->RemoveTrailerOpenWorld();
        w.step();
        hitch->AddTrailer({kTrailer});
        EXPECT_TRUE(hitch->traillerAdded());
        EXPECT_EQ(body->isKinematic(), held);
    }
}

TEST_F(Hitch, TheTrailerRidesOnTheHitchAndTurnsTheShortWayAfterThreeDegrees) {
    // 359 against 1 is 358 apart as plain numbers but 2 the short way, and it must turn, closing
    // those 2 degrees rather than going round. 10 against 12 is also 2 apart, without the wrap,
    // and must stay still, as must 200 against 197.5.
    struct Case {
        float vehicleYaw, trailerYaw;
        bool turns;
    } cases[] = {{359, 1, true}, {90, 0, true}, {10, 12, false}, {200, 197.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vehicleYaw) + " against " + std::to_string(c.trailerYaw));
        hitch->RemoveTrailer();
        w.step();
        vehicle->transform().setPositionAndRotation({3, 0, 7}, engine::fromEuler({0, c.vehicleYaw, 0}));
        hitch->AddTrailer({kTrailer});
        ASSERT_TRUE(hitch->trailer());
        engine::Transform& t = hitch->trailer()->transform();
        // Set after AddTrailer, so that the hitch's own placing of the trailer cannot overwrite
        // the starting yaw and pitch.
        t.setEulerAngles({8, c.trailerYaw, 0});  // a pitch the turn clears
        const engine::Quat before = t.rotation();
        vehicle->transform().setPosition({3, 0, 9});  // the vehicle moves on: the trailer follows
        w.step();
        EXPECT_LT(glm::length(t.position() - point->transform().position()), 1e-4f);
        const float gapBefore = std::abs(engine::deltaAngle(c.trailerYaw, c.vehicleYaw));
        const float gapAfter = std::abs(engine::deltaAngle(t.eulerAngles().y, c.vehicleYaw));
        if (c.turns) {
            EXPECT_LT(gapAfter, gapBefore);
            // For 90 against 0, one frame must leave the gap between 81 and 90 degrees; a snap to
            // the truck's yaw would fail.
            EXPECT_GT(gapAfter, gapBefore * 0.9f);  // damped: a small share per frame
            // Taken through deltaAngle because a pitch a hair below zero may read as nearly 360.
            EXPECT_NEAR(engine::deltaAngle(0, t.eulerAngles().x), 0, 1e-3f);
        } else {
            EXPECT_LT(engine::angleBetween(t.rotation(), before), 1e-3f);  // pitch and all, untouched
        }
    }
}

// RemoveTrailer is refused in the open world, while the open-world call removes in either mode but
// leaves the camera wide. Only RemoveTrailer in challenge mode draws the camera in, from 13 to 8.
// The next case hitches from that 8 and still expects 13, so the widened distance does not build
// up from case to case.
TEST_F(Hitch, UnhitchingByMode) {
    struct Case {
        GameManager::GameMode mode;
        bool openWorldCall;
        bool removed;
        float minDistance;
    } cases[] = {{GameManager::GameMode::ChallangeMode, false, true, 8},
                 {GameManager::GameMode::OpenWorld, false, false, 13},
                 {GameManager::GameMode::OpenWorld, true, true, 13},
                 {GameManager::GameMode::ChallangeMode, true, true, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GameManager::modeName(c.mode)) +
                     (c.openWorldCall ? " open-world call" : ""));
        mode(c.mode);
        hitch->AddTrailer({kTrailer});
        w.step();
        ASSERT_EQ(trailers(), 1);
        c.openWorldCall ? hitch->RemoveTrailerOpenWorld() : hitch->RemoveTrailer();
        w.step();
        EXPECT_EQ(trailers(), c.removed ? 0 : 1);
        EXPECT_EQ(hitch->traillerAdded(), !c.removed);
        EXPECT_EQ(rig->MinDistance, c.minDistance);
        // The refused case leaves its trailer on, and the next AddTrailer would then do nothing.
        // This clears it whatever the case did.
        mode(GameManager::GameMode::OpenWorld);
        hitch->RemoveTrailerOpenWorld();
        w.step();
    }
}

TEST_F(Hitch, AMissingTrailerOrHitchPointIsLoggedAndNothingChanges) {
    hitch->AddTrailer({"vehicles/no_such_trailer"});
    EXPECT_TRUE(w.logs().contains("Truck: trailer 'vehicles/no_such_trailer' could not be made"));
    // The trailer name below is a good one, so the empty hitch point alone must stop the hitch.
    hitch->ConnectionPoint.reset();
    hitch->AddTrailer({kTrailer});
    EXPECT_TRUE(w.logs().contains("Truck: TrailerSystem has no ConnectionPoint"));
    w.step();
    EXPECT_FALSE(hitch->traillerAdded());
    EXPECT_EQ(trailers(), 0);
    EXPECT_EQ(rig->MinDistance, 5);
}

TEST_F(Hitch, TheCargoVariantFollowsTheLoadNumber) {
    auto* refs = w.rt().createObject("References")->addComponent<References>();
    engine::SceneObject* bucket = w.rt().createObject("Bucket");
    auto* tool = bucket->addComponent<VehicleAction>();
    struct Case {
        int load;
        int shown;  // -1: none
        bool bucketLoaded;
    } cases[] = {{0, 0, false}, {1, 1, true}, {2, 2, false}, {3, -1, false}, {-1, -1, false}};
    const char* variants[] = {"Cargo/Pallets", "Cargo/Pipes", "Cargo/Container"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        // Load 1 sets this flag, so it is cleared to keep one case from passing on the last one's
        // result.
        tool->isLoaded = false;
        // Must be set before the trailer is made, since the variant is chosen by the end of its
        // first frame.
        refs->currentLevel.TruckLoadNumber = c.load;
        engine::SceneObject* t = w.rt().instantiate(kTrailer);
        ASSERT_TRUE(t);
        w.step();  // its first frame
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t->findChild(variants[i])->activeSelf(), i == c.shown) << variants[i];
        EXPECT_EQ(tool->isLoaded, c.bucketLoaded);
        // The message carries the load number, so the line logged for 3 cannot satisfy the check
        // for -1.
        EXPECT_EQ(w.logs().contains("FlatbedTrailer: no cargo variant " + std::to_string(c.load)),
                  c.shown < 0);
        w.rt().destroy(t);
        w.step();
    }
}

TEST_F(Hitch, TheArrowShowsTurnsToItsTargetAndHides) {
    hitch->setArrowPoint(nullptr);
    EXPECT_TRUE(w.logs().contains("Truck: TrailerSystem has no Arrow"));
    engine::SceneObject* arrow = w.rt().createObject("Arrow", &vehicle->transform());
    arrow->transform().setLocalPosition({0, 4, 0});
    arrow->addComponent<PlayerArrowScript>();
    // Starts hidden, so being active later proves that setArrowPoint showed it.
    arrow->setActive(false);
    hitch->Arrow = arrow;
    engine::SceneObject* drop = w.rt().createObject("DropPoint");
    drop->transform().setPosition({-30, 0, 40});
    hitch->setArrowPoint(drop);
    w.step();
    EXPECT_TRUE(arrow->activeSelf());
    engine::Vec3 to = glm::normalize(drop->transform().position() - arrow->transform().position());
    // The arrow must tilt as well as swing. It sits 4 above the truck and the target is at height
    // 0, so with the truck at the origin a level arrow with the right heading would score about 50
    // / 50.16 = 0.997 and fail.
    EXPECT_GT(glm::dot(arrow->transform().forward(), to), 0.999f);
    drop->transform().setPosition({50, 0, -10});  // the target moves: the arrow follows each frame
    w.step();
    to = glm::normalize(drop->transform().position() - arrow->transform().position());
    EXPECT_GT(glm::dot(arrow->transform().forward(), to), 0.999f);
    hitch->HideArrow();
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(Hitch, ACarriedObjectFailsTheMissionOnlyOnTheGround) {
    struct Case {
        const char* floorTag;
        bool fails;
    } cases[] = {{"ground", true}, {"walls", false}};
    auto* missions = w.rt().createObject("Missions")->addComponent<OpenWorldManager>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floorTag);
        // Both flags are reset for each case, because the failing case flips them.
        missions->isMissionStart = true;  // a delivery under way
        missions->isMissionEnd = false;
        engine::SceneObject* floor = w.rt().createObject("Floor");
        floor->setTag(c.floorTag);
        // The box is 1 high, so its top lies at y = 0, well away from the truck; the crate starts
        // with its centre 1.5 above it.
        floor->transform().setPosition({100, -0.5f, 100});
        floor->addComponent<engine::BoxCollider>()->setSize({10, 1, 10});
        engine::SceneObject* crate = w.rt().createObject("Crate");
        crate->transform().setPosition({100, 1.5f, 100});
        crate->addComponent<engine::BoxCollider>();
        crate->addComponent<engine::RigidBody>()->setMass(50);
        crate->addComponent<trailerObjectHitGround>();
        w.run(1.5);
        EXPECT_EQ(missions->isMissionEnd, c.fails);
        EXPECT_EQ(missions->isMissionStart, !c.fails);
        // Without this the "walls" case would also pass if the crate had never fallen.
        EXPECT_LT(crate->transform().position().y, 1.0f);  // it did come down
        w.rt().destroy(crate);
        w.rt().destroy(floor);
        w.step();
    }
}

}  // namespace

namespace {

// Drives the stand-in at full lock (a 9 m circle at 5 m/s, leaning 3 degrees) for `seconds` with a loaded
// cargo trailer on the hitch; how far the load moved on the bed, at worst, from where it sat once it had
// settled.
float loadShiftOnATurningTrailer(Hitch& h, const char* trailer, bool strapped, double seconds) {
    auto* refs = h.w.rt().createObject("References")->addComponent<References>();
    refs->currentLevel.TruckLoadNumber = 0;
    h.vehicle->transform().setPositionAndRotation({0, 0.2f, 0}, engine::Quat(1, 0, 0, 0));
    h.hitch->AddTrailer({trailer});
    engine::SceneObject* bed = h.hitch->trailer();
    EXPECT_TRUE(bed);
    if (!bed) return 1e9f;
    h.w.step();  // its first frame shows the load
    engine::SceneObject* load = bed->findChild("Cargo/Load");
    EXPECT_TRUE(load && load->activeInHierarchy());
    if (!load) return 1e9f;
    if (!strapped) h.w.rt().destroy(load->getComponent<CargoStrap>());
    auto onBed = [&] { return bed->transform().inverseTransformPoint(load->transform().position()); };
    const float radius = 9, speed = 5;
    float angle = 0;
    auto drive = [&](double s) {
        const int frames = static_cast<int>(s * 60);
        for (int i = 0; i < frames; ++i) {
            angle += speed / radius / 60.0f;
            // Round the circle's centre at (radius, 0), heading along it: a steady right-hand turn.
            const engine::Vec3 at(radius - radius * std::cos(angle), 0.2f, radius * std::sin(angle));
            // Leaning out of the turn on its springs, as a truck does at full lock.
            h.vehicle->transform().setPositionAndRotation(at, engine::fromEuler({0, glm::degrees(angle), 3}));
            h.w.step();
        }
    };
    drive(1);  // set down and settled
    const engine::Vec3 settled = onBed();
    float worst = 0;
    for (double t = 0; t < seconds; t += 1) {
        drive(1);
        worst = std::max(worst, glm::distance(onBed(), settled));
    }
    return worst;
}

}  // namespace

// A load on a trailer that turns at full lock for half a minute stays where it was strapped on the bed;
// the same load unstrapped slides off its place, which is what the straps are for.
TEST_F(Hitch, ALoadStaysStrappedToATurningTrailer) {
    for (const char* trailer : {"vehicles/cargo_trailer_bricks", "vehicles/cargo_trailer_oil"}) {
        SCOPED_TRACE(trailer);
        EXPECT_LT(loadShiftOnATurningTrailer(*this, trailer, true, 30), 0.1f);
        hitch->RemoveTrailer();
        w.step();
    }
    EXPECT_GT(loadShiftOnATurningTrailer(*this, "vehicles/cargo_trailer_bricks", false, 30), 0.3f);
}

// The straps hold a firm stop but not a crash: stopped dead from 4 m/s, the load goes on at the speed it
// had and leaves its place; braked to a stop over a second, it stays. Putting the pair somewhere else (a
// checkpoint reset) is no crash either.
TEST_F(Hitch, TheStrapsHoldAStopButGiveWayInACrash) {
    struct Case {
        const char* what;
        double stopSeconds;  // 0: at once
        bool jump;           // the pair is put 30 m away before it sets off
        bool holds;
    } cases[] = {
        {"braked", 1.0, false, true}, {"put elsewhere", 1.0, true, true}, {"crashed", 0, false, false}};
    auto* refs = w.rt().createObject("References")->addComponent<References>();
    refs->currentLevel.TruckLoadNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hitch->RemoveTrailer();
        w.step();
        float z = 0;
        vehicle->transform().setPositionAndRotation({0, 0.2f, z}, engine::Quat(1, 0, 0, 0));
        hitch->AddTrailer({"vehicles/cargo_trailer_bricks"});
        engine::SceneObject* bed = hitch->trailer();
        ASSERT_TRUE(bed);
        w.frames(30);
        engine::SceneObject* load = bed->findChild("Cargo/Load");
        ASSERT_TRUE(load && load->activeInHierarchy());
        auto* strap = load->getComponent<CargoStrap>();
        ASSERT_TRUE(strap && strap->holding());
        if (c.jump) {
            z += 30;
            vehicle->transform().setPosition({0, 0.2f, z});
            w.step();
        }
        auto onBed = [&] { return bed->transform().inverseTransformPoint(load->transform().position()); };
        const engine::Vec3 settled = onBed();
        float speed = 0;
        auto drive = [&](int frames, float speedUp) {
            for (int i = 0; i < frames; ++i) {
                speed = std::clamp(speed + speedUp / 60.0f, 0.0f, 4.0f);
                z += speed / 60.0f;
                vehicle->transform().setPosition({0, 0.2f, z});
                w.step();
            }
        };
        drive(120, 2);  // pulls away to 4 m/s over two seconds
        if (c.stopSeconds > 0)
            drive(static_cast<int>(c.stopSeconds * 60), -4 / static_cast<float>(c.stopSeconds));
        else
            speed = 0;
        drive(60, 0);
        EXPECT_EQ(strap->holding(), c.holds);
        const float shift = glm::distance(onBed(), settled);
        if (c.holds)
            EXPECT_LT(shift, 0.1f);
        else
            EXPECT_GT(shift, 1.0f);  // gone on along the bed at the speed it had
    }
}
