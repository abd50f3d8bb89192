// The camera of the real gameplay scene: the follow point it switches on, the five viewpoints under the
// "cameraPoint" object, and the HUD's camera button moving it between them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/follow_player.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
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
    // The machine's share of the screen: every part's mesh box, posed and projected (1 when one reaches
    // behind the camera).
    float machineShare() {
        auto* cam = rig->getComponent<engine::Camera>();
        engine::ScreenInfo screen = world->rt().system<engine::RenderSystem>()->screen();
        const engine::Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
        std::vector<engine::MeshFilter*> parts;
        References::Player->getComponentsInChildren<engine::MeshFilter>(parts);
        engine::Vec2 lo{1e9f}, hi{-1e9f};
        for (engine::MeshFilter* f : parts) {
            if (!f->sharedMesh()) continue;
            const engine::Bounds& b = f->sharedMesh()->bounds();
            for (int c = 0; c < 8; ++c) {
                engine::Vec3 p{(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                               (c & 4) ? b.max.z : b.min.z};
                engine::Vec3 s =
                    cam->worldToScreenPoint(engine::Vec3(f->transform().localToWorld() * engine::Vec4(p, 1)));
                if (s.z <= cam->nearClipPlane) return 1;
                lo = glm::min(lo, engine::Vec2(s));
                hi = glm::max(hi, engine::Vec2(s));
            }
        }
        lo = glm::clamp(lo, engine::Vec2(0), size);
        hi = glm::clamp(hi, engine::Vec2(0), size);
        return (hi.x - lo.x) * (hi.y - lo.y) / (size.x * size.y);
    }
    // The colliders the camera is in.
    std::vector<engine::Collider*> camIn() {
        std::vector<engine::Collider*> in;
        world->rt().system<engine::PhysicsSystem>()->overlapSphere(rig->transform().position(), 0.05f, in,
                                                                   false);
        return in;
    }
    // Holds a handle button of the hard scheme's panel for a while, as a player working the machine.
    void holdHandle(const char* path, double seconds) {
        testing_support::TestWorld& w = *world;
        DataBase::shared()._data.difficultyLevel = DifficultyLevel::Hard;
        engine::SceneObject* arm = w.rt().find("GameplayCanvas/DrivingControls/MachineControls");
        ASSERT_TRUE(arm);
        arm->setActive(false);
        arm->setActive(true);
        engine::SceneObject* button =
            w.rt().find(std::string("GameplayCanvas/DrivingControls/MachineControls/Hard/") + path);
        engine::Vec2 press;
        ASSERT_TRUE(button && engine::ui::screenCenterOf(*button, press)) << path;
        w.input().feedMousePosition(press);
        w.input().feedMouseButton(0, true);
        w.run(seconds);
        w.input().feedMouseButton(0, false);
        w.step();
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

// The dump truck's bed tipped all the way up: in every view the camera button offers, the whole truck
// fits in at most half the screen and the camera is in nothing.
TEST_F(GameplayCamera, EveryViewFitsTheDumpTruckWithItsBedRaised) {
    open(8);
    engine::SceneObject* bed = References::Player->findChild("Bed");
    ASSERT_TRUE(bed);
    holdHandle("Handle1/Up", 12);
    ASSERT_GT(engine::angleBetween(bed->transform().localRotation(), engine::Quat(1, 0, 0, 0)), 60)
        << "the bed did not tip";
    Constants::cameraIndex = 4;  // the next press is the free view
    for (const char* view : {"FreeCam", "Left View", "Side View", "Follow", "Top"}) {
        UIManager::instance->ChangeCameButton();
        ASSERT_EQ(UIManager::instance->CamName->text, view);
        world->run(2);
        EXPECT_LE(machineShare(), 0.5f) << view;
        EXPECT_TRUE(camIn().empty()) << view << ": the camera is in " << camIn().front()->object().name();
    }
}

// A wall dropped between the machine and the camera, in every view: the camera ends up in no collider and
// sees the machine with nothing of the wall between.
TEST_F(GameplayCamera, AWallBehindTheMachineNeverHasTheCameraInItOrBehindIt) {
    open(0);
    engine::Transform& v = References::Player->transform();
    Constants::cameraIndex = 4;
    for (const char* view : {"FreeCam", "Left View", "Side View", "Follow", "Top"}) {
        SCOPED_TRACE(view);
        UIManager::instance->ChangeCameButton();
        world->run(2);
        // Halfway between the machine and where the camera stands, facing the machine, wide and tall.
        const engine::Vec3 centre = v.position() + engine::Vec3(0, 1.5f, 0);
        const engine::Vec3 toCam = rig->transform().position() - centre;
        engine::SceneObject* wall = world->rt().createObject("Wall");
        wall->transform().setPositionAndRotation(centre + toCam * 0.5f,
                                                 engine::lookRotation(engine::Vec3(toCam.x, 0, toCam.z)));
        wall->addComponent<engine::BoxCollider>()->setSize({14, 7, 0.4f});
        world->run(1);
        EXPECT_TRUE(camIn().empty()) << "the camera is in " << camIn().front()->object().name();
        const engine::Vec3 eye = rig->transform().position();
        std::vector<engine::RaycastHit> hits;
        world->rt().system<engine::PhysicsSystem>()->raycastAll(eye, glm::normalize(centre - eye), hits,
                                                                glm::length(centre - eye));
        for (const engine::RaycastHit& h : hits) EXPECT_NE(&h.object(), wall) << "the wall hides the machine";
        EXPECT_LE(machineShare(), 0.5f);
        world->rt().destroy(wall);
        world->step();
    }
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
