// The camera of the real gameplay scene: the follow point it switches on, the five viewpoints under the
// "cameraPoint" object, and the HUD's camera button moving it between them.
#include <gtest/gtest.h>

#include <memory>

#include "camera/follow_player.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/references.hpp"
#include "state/constants.hpp"
#include "state/data_base.hpp"
#include "state/variables.hpp"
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
        ASSERT_TRUE(w.bootToMenuScene());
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

// The crane's work hangs off its slewing turret: the free view swings round with it, so the hook stays on
// screen, while the player's own turn of the camera still wins for a while.
TEST_F(GameplayCamera, TheFreeViewFollowsTheCraneAsItSlewsAndKeepsTheHookOnScreen) {
    open(6);
    testing_support::TestWorld& w = *world;
    engine::SceneObject* turret = References::Player->findChild("Turret");
    engine::SceneObject* hook =
        References::Player->findChild("Turret/Boom/Tele1/Tele2/Tip/HookPivot/HookBlock");
    auto* cam = rig->getComponent<engine::Camera>();
    ASSERT_TRUE(turret && hook && cam);
    auto flat = [](engine::Vec3 v) { return glm::normalize(engine::Vec3(v.x, 0, v.z)); };
    auto onScreen = [&](engine::Vec3 p) {
        engine::Vec3 s = cam->worldToScreenPoint(p);
        engine::ScreenInfo screen = w.rt().system<engine::RenderSystem>()->screen();
        return s.z > 0 && s.x > 0 && s.x < static_cast<float>(screen.width) && s.y > 0 &&
               s.y < static_cast<float>(screen.height);
    };
    const engine::Vec3 chassis = flat(References::Player->transform().forward());
    EXPECT_TRUE(onScreen(hook->transform().position()));
    // Slew a quarter turn one way (Q), then half a turn the other (E), letting the camera settle each time.
    struct Slew {
        engine::KeyCode key;
        double seconds;
    };
    // Meanwhile a finger holds an arm button, as a player working the boom does (on the hard scheme's
    // panel, which has the handle buttons).
    DataBase::shared()._data.difficultyLevel = DifficultyLevel::Hard;
    engine::SceneObject* arm = w.rt().find("GameplayCanvas/DrivingControls/MachineControls");
    ASSERT_TRUE(arm);
    arm->setActive(false);
    arm->setActive(true);
    engine::SceneObject* extend =
        w.rt().find("GameplayCanvas/DrivingControls/MachineControls/Hard/Handle2/Up");
    engine::Vec2 press;
    ASSERT_TRUE(extend && engine::ui::screenCenterOf(*extend, press));
    for (const Slew& slew : {Slew{engine::KeyCode::Q, 6}, Slew{engine::KeyCode::E, 12}}) {
        w.input().feedMousePosition(press);
        w.input().feedMouseButton(0, true);
        w.key(slew.key, true);
        w.run(slew.seconds);
        w.key(slew.key, false);
        w.input().feedMouseButton(0, false);
        w.run(2.5);
        const engine::Vec3 boom = flat(turret->transform().forward());
        ASSERT_LT(glm::dot(boom, chassis), 0.8f) << "the turret did not slew";
        EXPECT_GT(glm::dot(flat(rig->transform().forward()), boom), 0.95f);
        EXPECT_TRUE(onScreen(hook->transform().position()));
    }
}

}  // namespace
