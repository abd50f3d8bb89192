// The smaller pieces the scenes and templates carry, shown working where a player meets them: the intro's
// engine sound, the gameplay scene's arm keys and advert-loading cover, the garage lamps, the supplies
// yard's damp patches, the open world's pad markers, coin-run camera, soft mud and far hills, the quarry
// walls and the blast smoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera/smooth_follow.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/effects.hpp"
#include "flow/game_manager.hpp"
#include "flow/references.hpp"
#include "machinery/collision_system.hpp"
#include "machinery/mesh_deformer.hpp"
#include "state/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

using engine::Vec3;

// A fresh game on the gameplay scene.
struct Play : ::testing::Test {
    testing_support::TestWorld w;
    void open(int level, GameManager::GameMode mode = GameManager::GameMode::ChallangeMode) {
        ASSERT_TRUE(w.bootToMenuScene());
        ASSERT_TRUE(GameManager::Instance);
        GameManager::Instance->_currentGameMode = mode;
        Variables::selectedLevel = level;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.step();
    }
    void play() {
        w.run(5.3);
        ASSERT_TRUE(References::levelstart);
    }
    engine::SceneObject* mainCamera() { return w.rt().findWithTag("MainCamera"); }
    int logged(const std::string& text) {
        int n = 0;
        for (auto& l : w.logs().lines()) n += l.text == text;
        return n;
    }
    // Puts the driven machine at a place, at rest.
    void moveTo(Vec3 p) {
        engine::SceneObject* v = References::Player.get();
        v->transform().setPositionAndRotation(p + Vec3(0, 0.6f, 0), engine::fromEuler({0, 0, 0}));
        v->getComponent<engine::RigidBody>()->setVelocity({0, 0, 0});
    }
};

TEST(Intro, TheEngineTurnsOverUnderTheSplash) {
    testing_support::TestWorld w;
    w.attachGame();
    ASSERT_TRUE(w.rt().loadBuildList());
    ASSERT_TRUE(w.rt().loadScene(0));
    engine::SceneObject* sound = w.rt().find("IntroSound");
    ASSERT_TRUE(sound);
    auto* source = sound->getComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    w.step();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip.name, "engine_start");
}

// The arm keys go with the gameplay controls: hidden while paused, back on resume.
TEST_F(Play, TheArmKeysJoinTheLevelAndHideWhilePaused) {
    open(8);
    play();
    engine::SceneObject* keys = w.rt().find("GameplayCanvas/DrivingControls/MachineControls");
    ASSERT_TRUE(keys) << "the arm keys are shown in play";
    ASSERT_TRUE(References::Instance);
    EXPECT_EQ(References::Instance->ActionKeysController.get(), keys);
    ASSERT_TRUE(w.click("GameManager/HUD/PauseButton"));
    w.run(0.2);
    EXPECT_FALSE(keys->activeSelf());
    ASSERT_TRUE(w.click("GameManager/Pause/Card/Resume"));
    EXPECT_TRUE(keys->activeInHierarchy());
}

TEST_F(Play, TheAdvertLoadingCoverGoesAfterAThirdOfASecond) {
    open(0);
    engine::SceneObject* cover = w.rt().find("GameplayCanvas/AdsLoadPannel");
    ASSERT_TRUE(cover);
    EXPECT_TRUE(cover->activeInHierarchy());
    w.run(0.2);
    EXPECT_TRUE(w.rt().find("GameplayCanvas/AdsLoadPannel"));
    w.run(0.2);
    EXPECT_FALSE(w.rt().find("GameplayCanvas/AdsLoadPannel"));
}

TEST(GarageLamps, AimAtTheMachineOnTheTurntable) {
    testing_support::TestWorld w;
    ASSERT_TRUE(w.bootToMenuScene());
    Variables::selectedLevel = 3;
    ASSERT_TRUE(w.rt().loadScene("Garage"));
    w.frames(3);
    engine::SceneObject* table = w.rt().find("Showroom/Turntable");
    ASSERT_TRUE(table);
    for (const char* name : {"CeilingLamps/LampLeft", "CeilingLamps/LampRight"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* lamp = w.rt().find(name);
        ASSERT_TRUE(lamp);
        const Vec3 to = glm::normalize(table->transform().position() - lamp->transform().position());
        EXPECT_GT(glm::dot(lamp->transform().forward(), to), 0.999f);
    }
}

struct World : Play {
    void SetUp() override {
        open(0, GameManager::GameMode::OpenWorld);
        ASSERT_TRUE(References::Player);
        play();
    }
};

// Each pad's marker stands upright facing the camera and keeps one apparent size at any distance.
TEST_F(World, PadMarkersFaceTheCameraAndKeepTheirSize) {
    engine::SceneObject* pads = w.rt().find("OpenWorldArea/MissionPads");
    ASSERT_TRUE(pads);
    ASSERT_EQ(pads->transform().childCount(), 6);
    const Vec3 cam = mainCamera()->transform().position();
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i < 6; ++i) {
        engine::SceneObject* marker = pads->childObject(i)->findChild("Marker");
        ASSERT_TRUE(marker) << pads->childObject(i)->name();
        const Vec3 at = marker->transform().position();
        Vec3 flat = cam - at;
        flat.y = 0;
        EXPECT_GT(glm::dot(marker->transform().forward(), glm::normalize(flat)), 0.999f);
        EXPECT_NEAR(marker->transform().eulerAngles().x, 0, 1e-3f);
        const float d = glm::length(cam - at);
        EXPECT_NEAR(marker->transform().localScale().x, d / 222 * 0.143f, 1e-4f);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_GT(farthest, 2 * nearest) << "the pads lie at different distances";
}

// Through the coin run the view goes to a follow camera ahead of the truck, and back after it.
TEST_F(World, TheCoinRunSwapsToTheActionCameraAndBack) {
    auto* main = mainCamera()->getComponent<engine::Camera>();
    engine::SceneObject* actionObj = w.rt().find("OpenWorldArea/CoinRunCam/ActionCamera");
    ASSERT_TRUE(main && actionObj);
    auto* action = actionObj->getComponent<engine::Camera>();
    ASSERT_TRUE(action);
    EXPECT_TRUE(main->enabled());
    EXPECT_FALSE(action->enabled());
    moveTo({0, 0, 24});
    w.run(1.5);
    EXPECT_FALSE(main->enabled());
    EXPECT_TRUE(action->enabled());
    EXPECT_EQ(logged("inside action cam"), 1) << "once for the truck, not once per collider";
    // The follow camera has come round in front of the truck, looking at it.
    engine::Transform& truck = References::Player->transform();
    const Vec3 toCam = actionObj->transform().position() - truck.position();
    EXPECT_GT(glm::dot(glm::normalize(Vec3(toCam.x, 0, toCam.z)), truck.forward()), 0.5f);
    EXPECT_GT(glm::dot(actionObj->transform().forward(), glm::normalize(-toCam)), 0.99f);
    moveTo({0, 0, -40});
    w.run(0.5);
    EXPECT_TRUE(main->enabled());
    EXPECT_FALSE(action->enabled());
    EXPECT_EQ(logged("outside action cam"), 1);
}

// The truck's tyres dent the soft mud at the crossroads; it springs back once the truck has gone.
TEST_F(World, TheTyresDentTheSoftMudAndItSpringsBack) {
    engine::SceneObject* mud = w.rt().find("OpenWorldArea/SoftMud");
    ASSERT_TRUE(mud);
    auto* def = mud->getComponent<MeshDeformer>();
    ASSERT_TRUE(def && !def->originalVertices.empty());
    auto sag = [&] {
        float most = 0;
        for (size_t i = 0; i < def->displacedVertices.size(); ++i)
            most = std::max(most, glm::length(def->displacedVertices[i] - def->originalVertices[i]));
        return most;
    };
    EXPECT_EQ(sag(), 0);
    moveTo(mud->transform().position());
    w.run(1.0);
    EXPECT_GT(sag(), 0.01f);
    moveTo({0, 0, -40});
    w.run(8.0);
    EXPECT_LT(sag(), 1e-3f);
}

// Each load in the supplies yard leaves a damp patch where it stood once it is carried off.
TEST_F(Play, ACarriedLoadLeavesItsDampPatchBehind) {
    open(4);
    play();
    ASSERT_TRUE(References::CurrentLevelData);
    for (const char* name : {"Pipes", "Crates", "CementBags"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* load = References::CurrentLevelData->findChild(name);
        ASSERT_TRUE(load);
        engine::SceneObject* patch = load->findChild("DampPatch");
        ASSERT_TRUE(patch);
        const Vec3 stood = load->transform().position();
        EXPECT_LT(glm::length(patch->transform().position() - stood), 1e-3f) << "under the load at first";
        auto* body = load->getComponent<engine::RigidBody>();
        if (body) body->setKinematic(true);
        // Lifted on the forks and carried off, step by step.
        for (int i = 1; i <= 30; ++i) {
            const float f = static_cast<float>(i);
            load->transform().setPosition(stood + Vec3(0, 0.05f * f, 0.1f * f));
            w.step();
        }
        EXPECT_LT(glm::length(patch->transform().position() - stood), 0.01f);
        EXPECT_GT(glm::length(load->transform().position() - stood), 3.0f);
    }
    EXPECT_GT(logged("now drag"), 0);
}

// The open world's far hills move half as far as the camera does, so they read as distant wherever the
// truck drives.
TEST_F(World, TheFarHillsFollowTheCameraHalfWay) {
    engine::SceneObject* hills = w.rt().find("OpenWorldArea/FarHills");
    ASSERT_TRUE(hills);
    const float z = hills->transform().position().z;
    float spread = 0;
    for (Vec3 at : {Vec3(-60, 0, -40), Vec3(60, 0, 30), Vec3(0, 0, -25)}) {
        moveTo(at);
        w.run(1.0);
        // The hills move in the frame's updates; the rig places the camera after them.
        const Vec3 cam = mainCamera()->transform().position();
        w.step();
        const Vec3 h = hills->transform().position();
        EXPECT_NEAR(h.x, cam.x / 2, 1e-3f);
        EXPECT_NEAR(h.y, cam.y / 2, 1e-3f);
        EXPECT_EQ(h.z, z);
        spread = std::max(spread, std::abs(cam.x));
    }
    EXPECT_GT(spread, 30.0f) << "the view has moved across the map";
}

// The quarry: a bump against a bay wall scuffs it; a blast's smoke is half its showcase size in a level.
TEST_F(Play, TheQuarryWallsScuffAndTheBlastSmokeIsLevelSized) {
    open(10);
    play();
    ASSERT_TRUE(References::Env && References::Player);
    auto* cs = References::Player->getComponent<CollisionSystem>();
    ASSERT_TRUE(cs);
    engine::SceneObject* wall = References::Env->findChild("BayWallL0");
    ASSERT_TRUE(wall);
    engine::SceneObject* scuffs = wall->findChild("Scuffs");
    ASSERT_TRUE(scuffs);
    EXPECT_FALSE(scuffs->activeSelf());
    engine::Collision hit;
    hit.collider = wall->getComponent<engine::BoxCollider>();
    cs->onCollisionEnter(hit);
    EXPECT_TRUE(scuffs->activeSelf());
    EXPECT_TRUE(wall->findChild("Scuffs/Dust")->getComponent<engine::ParticleSystem>()->isPlaying());

    engine::SceneObject* charge = References::CurrentLevelData->findChild("BlastCharge1");
    ASSERT_TRUE(charge);
    hit.collider = charge->getComponent<engine::BoxCollider>();
    cs->onCollisionEnter(hit);
    w.step();
    engine::SceneObject* smoke = charge->findChild("Explosion/Smoke");
    ASSERT_TRUE(smoke);
    auto* ps = smoke->getComponent<engine::ParticleSystem>();
    EXPECT_FLOAT_EQ(ps->startSizeX, 1.0f);
    EXPECT_FLOAT_EQ(ps->startSizeY, 1.0f);
    w.run(1.0);
    EXPECT_FLOAT_EQ(ps->startSizeX, 1.0f) << "divided once, on its first frame";
}

}  // namespace
