// The camera of the real gameplay scene: the follow point it switches on, the five viewpoints under the
// "cameraPoint" object, and the HUD's camera button moving it between them.
#include <gtest/gtest.h>

#include <memory>

#include "camera/follow_player.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "flow/constants.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "flow/variables.hpp"
#include "tests/support/test_world.hpp"
#include "ui/ui_manager.hpp"

namespace {

struct GameplayCamera : ::testing::Test {
    std::unique_ptr<testing_support::TestWorld> world;
    OffroadCameraController* rig = nullptr;
    // A fresh game on the gameplay scene, 6 s in (past the instructions).
    void open(int level, GameManager::GameMode mode = GameManager::GameMode::ChallangeMode) {
        world.reset();
        world = std::make_unique<testing_support::TestWorld>();
        testing_support::TestWorld& w = *world;
        ASSERT_TRUE(w.bootToStartUp());
        GameManager::Instance->_currentGameMode = mode;
        Variables::selectedLevel = level;
        ASSERT_TRUE(w.rt().loadScene(4));
        w.run(6);
        rig = w.rt().findObjectOfType<OffroadCameraController>();
        ASSERT_TRUE(rig && References::Player);
    }
    float distanceTo(engine::SceneObject* o) {
        return glm::length(rig->transform().position() - o->transform().position());
    }
};

TEST_F(GameplayCamera, TheFreeViewOrbitsBehindTheSpawnedMachineWithItsViewpointsInPlace) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        open(level);
        LevelManager* lm = world->rt().findObjectOfType<LevelManager>();
        ASSERT_TRUE(lm && lm->FollowPlayer);
        EXPECT_TRUE(lm->FollowPlayer->activeInHierarchy()) << "the rig switches the follow point on";
        EXPECT_EQ(rig->Target.get(), lm->FollowPlayer.get());
        EXPECT_EQ(rig->player.get(), References::Player.get());
        engine::SceneObject* cp = world->rt().findWithTag("cameraPoint");
        ASSERT_TRUE(cp);
        for (auto* p : {&rig->Point1, &rig->Point2, &rig->Point3, &rig->Point4, &rig->Point5}) {
            ASSERT_TRUE(*p);
            EXPECT_EQ((*p)->parentObject()->parentObject(), cp);
        }
        // Free view: a few metres behind and above the machine, facing the way it faces.
        engine::Transform& v = References::Player->transform();
        engine::Vec3 off = rig->transform().position() - v.position();
        EXPECT_NEAR(glm::length(off), rig->DistanceCam, 2.5f);
        EXPECT_GT(off.y, 1);
        EXPECT_LT(glm::dot(glm::normalize(engine::Vec3(off.x, 0, off.z)), v.forward()), -0.5f);
        for (auto& l : world->logs().lines()) EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    }
}

TEST_F(GameplayCamera, TheCameraButtonPutsTheCameraOnEachViewpointAndBack) {
    open(0);
    Constants::cameraIndex = 0;
    engine::SceneObject* points[] = {rig->Point1.get(), rig->Point2.get(), rig->Point3.get(),
                                     rig->Point4.get()};
    for (engine::SceneObject* p : points) {
        UIManager::instance->ChangeCameButton();
        world->step();
        EXPECT_LT(distanceTo(p), 1e-3f) << p->name();
        EXPECT_LT(engine::angleBetween(rig->transform().rotation(), p->transform().rotation()), 0.01f);
    }
    UIManager::instance->ChangeCameButton();
    EXPECT_EQ(rig->camType, OffroadCameraController::CamType::Free);
    EXPECT_EQ(UIManager::instance->CamName->text, "FreeCam");
    world->run(2);
    EXPECT_GT(distanceTo(rig->Point4.get()), 1);
}

TEST_F(GameplayCamera, TheFifthViewpointBelongsToTheOpenWorld) {
    open(0, GameManager::GameMode::OpenWorld);
    rig->SetPoint5Camera();
    EXPECT_EQ(rig->camType, OffroadCameraController::CamType::Point5);
    world->step();
    EXPECT_LT(distanceTo(rig->Point5.get()), 1e-3f);
}

}  // namespace
