// The reset button on the real towing levels: back to the start pose or the last checkpoint driven
// through, standing still, with the trailer taken off and one fresh trailer hitched a second later; the
// open world's lift; spawning a vehicle from a list.
#include <gtest/gtest.h>

#include "audio_env/sky_box_manager.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/render/effects.hpp"
#include "flow/checkpoint_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "machinery/heavy_vehical_controls.hpp"
#include "machinery/heavy_vehical_partical_system.hpp"
#include "machinery/jeep_sound_system.hpp"
#include "machinery/trailer_movement.hpp"
#include "machinery/trailer_system.hpp"
#include "machinery/ui_input_controls.hpp"
#include "machinery/vehical_sound_system.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

struct Reset : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.bootToMenuScene());
        ASSERT_TRUE(GameManager::Instance && UIManager::instance);
        GameManager::Instance->_currentGameMode = GameManager::GameMode::ChallangeMode;
    }
    // Opens a level and waits out the instruction panel.
    void open(int level) {
        Variables::selectedLevel = level;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.step();
        w.run(5.1);
        ASSERT_TRUE(References::Player);
    }
    engine::SceneObject* truck() { return References::Player.get(); }
    TrailerSystem* hitch() { return truck()->getComponent<TrailerSystem>(); }
    engine::RigidBody* body() { return truck()->getComponent<engine::RigidBody>(); }
    int trailers() {
        std::vector<TrailerMovement*> all;
        w.rt().findObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    float minDistance() { return w.rt().findObjectOfType<OffroadCameraController>()->MinDistance; }
    void drive(double seconds) {
        w.key(engine::KeyCode::W, true);
        w.run(seconds);
        w.key(engine::KeyCode::W, false);
    }
    // Presses the HUD's reset button, as the player does.
    void pressReset() { ASSERT_TRUE(w.click("GameManager/HUD/ResetButton")); }
    // The click's frame runs a physics step after the reset: the suspension settles a few centimetres.
    void expectPose(engine::Vec3 p, engine::Quat q) {
        EXPECT_LT(glm::length(truck()->transform().position() - p), 0.1f);
        EXPECT_LT(engine::angleBetween(truck()->transform().rotation(), q), 1.5f);
    }
    // After the reset: the trailer is off at once, nothing for a second, then exactly one on the hitch.
    void expectRehitchedASecondLater() {
        EXPECT_FALSE(hitch()->traillerAdded());
        EXPECT_EQ(minDistance(), 8);
        w.run(0.85);
        EXPECT_EQ(trailers(), 0);
        w.run(0.3);
        EXPECT_EQ(trailers(), 1);
        ASSERT_TRUE(hitch()->trailer());
        EXPECT_EQ(minDistance(), 13);
        EXPECT_LT(glm::length(hitch()->trailer()->transform().position() -
                              hitch()->ConnectionPoint->transform().position()),
                  0.05f);
    }
};

TEST_F(Reset, TheTowTruckStartsHitchedAndDrivesAway) {
    open(1);
    ASSERT_TRUE(hitch());
    EXPECT_TRUE(hitch()->traillerAdded());
    EXPECT_TRUE(hitch()->LevelHasTrailer);
    EXPECT_EQ(trailers(), 1);
    EXPECT_EQ(minDistance(), 13);
    EXPECT_FALSE(body()->isKinematic());
    EXPECT_TRUE(hitch()->trailer()->findChild("Cargo/Pallets")->activeSelf());  // level 1 loads 0
    const float z = truck()->transform().position().z;
    drive(2.0);
    EXPECT_GT(truck()->transform().position().z, z + 3);
    EXPECT_LT(glm::length(hitch()->trailer()->transform().position() -
                          hitch()->ConnectionPoint->transform().position()),
              0.5f);  // one frame of travel at most
}

TEST_F(Reset, BeforeAnyCheckpointTheTruckGoesBackToItsStartStandingStill) {
    open(1);
    const engine::Vec3 startPos = truck()->transform().position();
    const engine::Quat startRot = truck()->transform().rotation();
    drive(2.5);
    // Proves the truck really left and is still rolling; otherwise the pose and speed checks after
    // the reset would pass without a reset.
    ASSERT_GT(glm::length(truck()->transform().position() - startPos), 3.0f);
    ASSERT_GT(glm::length(body()->velocity()), 1.0f);
    pressReset();
    expectPose(startPos, startRot);
    EXPECT_LT(glm::length(body()->velocity()), 0.5f);  // it was moving: a teleport keeps no speed
    expectRehitchedASecondLater();
}

TEST_F(Reset, AfterACheckpointTheTruckGoesBackThereAndOneTrailerIsHitchedASecondLater) {
    open(3);
    engine::SceneObject* checkpoint = References::CurrentLevelData->findChild("CheckpointRoad");
    ASSERT_TRUE(checkpoint);
    ASSERT_EQ(checkpoint->tag(), "checkpoint");
    drive(5.0);  // through the first checkpoint on the road
    // Past the checkpoint by more than 2 but short of the next one at 44, so exactly this
    // checkpoint is the one to return to.
    ASSERT_GT(truck()->transform().position().z, checkpoint->transform().position().z + 2);
    ASSERT_LT(truck()->transform().position().z, 44);  // not yet through the second
    // Tipped on its side, so the pose check shows that the reset restores the rotation as well as
    // the place.
    truck()->transform().setEulerAngles({0, 0, 80});   // toppled
    w.step();
    pressReset();
    w.step();
    pressReset();  // pressed twice: still one trailer
    expectPose(checkpoint->transform().position(), checkpoint->transform().rotation());
    expectRehitchedASecondLater();
    // By now the delay of either press has run out, so a second pending hitch would have produced
    // its extra trailer.
    w.run(1.0);
    EXPECT_EQ(trailers(), 1);
    EXPECT_TRUE(hitch()->trailer()->findChild("Cargo/Container")->activeSelf());  // level 3 loads 2
}

// Every level of the catalogue: the machine's engine runs once the view hands over to it, it raises dust
// when driven off, a toppled machine goes back to where the level placed it, and one with handles clicks
// and whines when the HUD's handle buttons work them.
TEST_F(Reset, InEveryLevelTheEngineRunsTheLeversSoundAndTheResetStandsTheMachineAtItsStart) {
    ASSERT_TRUE(w.rt().loadScene(4));
    w.step();
    const auto* catalogue = w.rt().findObjectOfType<LevelManager>();
    ASSERT_TRUE(catalogue);
    const int levels = static_cast<int>(catalogue->ChallangeMode.size());
    ASSERT_GT(levels, 0);
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        open(level);
        auto* sound = truck()->getComponentInChildren<JeepSoundSystem>();
        ASSERT_TRUE(sound && sound->EngineSource);
        EXPECT_TRUE(w.stepUntil([&] { return sound->EngineSource->isPlaying(); }, 5));
        // Driven off, it raises dust from the level's ground: unless it is too slow for any (an
        // excavator's crawl stays under the dust speed).
        auto* fx = truck()->getComponentInChildren<HeavyVehicalParticalSystem>();
        auto* vc = truck()->getComponent<engine::VehicleController>();
        ASSERT_TRUE(fx && !fx->DustEmitter.empty() && fx->DustEmitter[0] && vc);
        w.key(engine::KeyCode::W, true);
        const bool dusty = w.stepUntil([&] { return fx->DustEmitter[0]->isEmitting(); }, 3);
        w.key(engine::KeyCode::W, false);
        if (vc->maxSpeed / 3.6f > 2.5f) {
            EXPECT_TRUE(dusty);
        }
        const engine::SceneObject* point = w.rt().find("PlayerPoint");
        ASSERT_TRUE(point);
        const engine::Vec3 startPos = point->transform().position();
        const engine::Quat startRot = point->transform().rotation();
        truck()->transform().setPositionAndRotation(startPos + engine::Vec3(1, 3, 0),
                                                    engine::fromEuler({0, 30, 80}));
        w.frames(3);
        pressReset();
        expectPose(startPos, startRot);

        auto* hvc = truck()->getComponent<HeavyVehicalControls>();
        if (!hvc || hvc->vehicalNumberOfHandels <= 0) continue;
        auto* vss = truck()->getComponentInChildren<VehicalSoundSystem>();
        UIInputControls* panel = UIInputControls::armPanel(w.rt());
        ASSERT_TRUE(vss && vss->EngineSoundEffect && vss->LiverSource && panel);
        panel->Handle1_Up_Button(true);
        w.frames(2);  // at least one physics step
        EXPECT_EQ(vss->EngineSoundEffect->activeOneShots(), 1);
        EXPECT_TRUE(vss->LiverSource->isPlaying());
        panel->Handle1_Up_Button(false);
        w.frames(2);
        EXPECT_FALSE(vss->LiverSource->isPlaying());
    }
}

TEST_F(Reset, WithoutATrailerOrItsTemplateTheResetOnlyMovesTheTruck) {
    // Two ways to end up without a trailer: the level has none, which is silent, or there is no
    // manager to supply the template, which is logged. Both cases share one world and its log, so
    // the one that expects no message runs first.
    struct Case {
        const char* name;
        bool levelHasTrailer;
        bool skyManager;
        bool logged;
    } cases[] = {{"no trailer in the level", false, true, false}, {"no sky manager", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the level anew gives each case a full set of objects, whatever the previous case
        // removed.
        open(1);
        const engine::Vec3 startPos = truck()->transform().position();
        if (!c.levelHasTrailer) {
            // The trailer is taken off and the flag cleared as well, since the level began with
            // one hitched.
            hitch()->RemoveTrailer();
            hitch()->LevelHasTrailer = false;
        }
        if (!c.skyManager) w.rt().destroy(w.rt().findObjectOfType<SkyBoxManager>());
        w.step();
        drive(1.5);
        pressReset();
        // Longer than the one-second delay, so a trailer that was going to come would be there.
        // The truck also has this long to settle, hence the wider 0.3 allowance below.
        w.run(1.5);
        EXPECT_LT(glm::length(truck()->transform().position() - startPos), 0.3f);
        EXPECT_EQ(trailers(), 0);
        EXPECT_EQ(w.logs().contains("TowTruck: no SkyBoxManager with a Trailler"), c.logged);
    }
}

TEST_F(Reset, TheOpenWorldLiftsOnceInTwoSeconds) {
    // Replaces the mode chosen in SetUp, and does so before the level opens.
    GameManager::Instance->_currentGameMode = GameManager::GameMode::OpenWorld;
    open(0);
    auto* cs = truck()->getComponent<CheckpointSystem>();
    ASSERT_TRUE(cs);
    // The presses fall at 0, 0.5 and 2.1 s. The second is refused, being within two seconds of the
    // first lift. The third lifts although it comes only 1.6 s after the second, so a refused
    // press does not restart the wait.
    struct Press {
        double after;  // seconds since the previous press
        float rise;
    } presses[] = {{0, 2}, {0.5, 0}, {1.6, 2}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.after);
        w.run(p.after);
        // Read again for each press, because the truck has been falling and settling since the
        // last one.
        const engine::Vec3 before = truck()->transform().position();
        const engine::Quat rot = truck()->transform().rotation();
        // Called directly and not through the button, so no physics step comes between the two
        // readings and the rise can be checked to 1e-4.
        cs->loadLastCheckpoint();
        const engine::Vec3 after = truck()->transform().position();
        EXPECT_NEAR(after.y - before.y, p.rise, 1e-4f);
        EXPECT_NEAR(after.x, before.x, 1e-4f);
        EXPECT_NEAR(after.z, before.z, 1e-4f);
        EXPECT_LT(engine::angleBetween(truck()->transform().rotation(), rot), 1e-3f);
    }
}

TEST_F(Reset, SpawnPlayerPlacesTheChosenVehicleOfItsList) {
    open(1);
    engine::SceneObject* a = w.rt().createObject("CarA");
    engine::SceneObject* b = w.rt().createObject("CarB");
    b->transform().setPositionAndRotation({4, 0, 9}, engine::fromEuler({0, 30, 0}));
    auto* sp = w.rt().createObject("Spawner")->addComponent<SpawnPlayer>();
    sp->Vehical = {a, b};
    // The index counts from 0, so 1 picks CarB out of the two.
    sp->currentV = 1;
    sp->_SpawnPlayer();
    ASSERT_TRUE(References::Player);
    // The player becomes a new object with CarB's name and position; the listed object itself is
    // not used as the player.
    EXPECT_NE(References::Player.get(), b);
    EXPECT_EQ(References::Player->name(), "CarB");
    EXPECT_LT(glm::length(References::Player->transform().position() - engine::Vec3(4, 0, 9)), 1e-4f);
    engine::SceneObject* placed = References::Player.get();
    // One past the end of a list of two: the request is logged and the player already placed stays
    // as it is.
    sp->currentV = 2;
    sp->_SpawnPlayer();
    EXPECT_TRUE(w.logs().contains("Spawner: no vehicle 2 of 2 to spawn"));
    EXPECT_EQ(References::Player.get(), placed);
}

}  // namespace
