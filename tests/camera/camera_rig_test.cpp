// The gameplay camera rig on a small world: a follow point to orbit, a plain object as the vehicle, and
// fingers fed straight into the input system.
#include <gtest/gtest.h>

#include "camera/offroad_camera_controller.hpp"
#include "engine/physics/collider.hpp"
#include "flow/references.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using C = OffroadCameraController::CamType;

struct Rig : ::testing::Test {
    testing_support::TestWorld w;
    engine::SceneObject* centre = nullptr;
    engine::SceneObject* vehicle = nullptr;
    engine::SceneObject* cam = nullptr;
    OffroadCameraController* rig = nullptr;
    void SetUp() override {
        w.attachGame();
        centre = w.rt().createObject("Centre");
        vehicle = w.rt().createObject("Vehicle");
        References::Player = vehicle;
        cam = w.rt().createObject("Main Camera");
        rig = cam->addComponent<OffroadCameraController>();
        rig->Target = centre;
        rig->canRotate = true;
        w.step();  // start: rotX comes from the (missing) follow point, so it keeps its -90
        rig->rotX = 0;
    }
    // Finger 0 down at `from`, then moved by `d` in the next frame.
    void swipe(Vec2 from, Vec2 d) {
        w.input().feedTouch(0, from, true);
        w.step();
        w.input().feedTouch(0, from + d, true);
        w.step();
    }
    void lift(Vec2 at) {
        w.input().feedTouch(0, at, false);
        w.step();
        w.step();
    }
};

TEST_F(Rig, SwipesAreClassifiedVerticalFirstAndShortOnesLeaveTheTurnInput) {
    struct Case {
        Vec2 d;
        Swipe1 dir;
        Vec2 input;
    } cases[] = {
        {{10, 10}, Swipe1::Up, {0, 0.5f}},     // 45 degrees: Up is tested before Right
        {{-7, -7}, Swipe1::Down, {0, -0.5f}},  // 45 degrees down and left: Down before Left
        {{5, 0}, Swipe1::Right, {1, 0}},       // exactly the minimum length counts
        {{4.9f, 0}, Swipe1::None, {1, 0}},     // too short: None, the last turn input stays
        {{-20, 11}, Swipe1::Left, {-1, 0}},    // 29 degrees off horizontal
        {{20, 12}, Swipe1::Up, {0, 0.5f}},     // 31 degrees off horizontal is within 60 of vertical
    };
    Vec2 at{600, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d.x << "," << c.d.y);
        swipe(at, c.d);
        EXPECT_EQ(OffroadCameraController::SwipeDirection, c.dir);
        EXPECT_EQ(rig->turnInput(), c.input);
        lift(at + c.d);
    }
}

TEST_F(Rig, TheTurnLastsWhileOneFingerIsDownAndPitchStaysInItsRange) {
    swipe({600, 300}, {40, 0});
    float before = rig->rotX;
    w.step();  // finger held still: the old input keeps turning, 4 degrees a frame
    EXPECT_FLOAT_EQ(rig->rotX, before + 4);
    w.step();
    EXPECT_FLOAT_EQ(rig->rotX, before + 8);
    lift({640, 300});
    before = rig->rotX;
    w.frames(3);
    EXPECT_FLOAT_EQ(rig->rotX, before) << "no finger, no turn";
    // Two fingers: no turn at all, and the next single touch turns with the old input at once.
    w.input().feedTouch(0, {600, 300}, true);
    w.input().feedTouch(1, {900, 300}, true);
    w.frames(3);
    EXPECT_FLOAT_EQ(rig->rotX, before);
    w.input().feedTouch(1, {900, 300}, false);
    w.frames(2);
    EXPECT_GT(rig->rotX, before);
    lift({600, 300});
    // Long swipes down and up: the pitch stays within [0, 70].
    swipe({600, 500}, {0, -60});
    w.frames(40);
    EXPECT_FLOAT_EQ(rig->rotY, 70);
    lift({600, 440});
    swipe({600, 300}, {0, 60});
    w.frames(60);
    EXPECT_FLOAT_EQ(rig->rotY, 0);
}

TEST_F(Rig, TheCameraSwingsBehindTheVehicleOnlyOnceTheTurnWindowHasClosed) {
    // A vehicle 91 degrees away with no recent swipe: the wanted yaw snaps to it.
    vehicle->transform().setEulerAngles({0, 91, 0});
    w.step();
    EXPECT_FLOAT_EQ(rig->rotX, 91);
    // 89 degrees away does not swing.
    rig->rotX = 0;
    vehicle->transform().setEulerAngles({0, 89, 0});
    w.step();
    EXPECT_FLOAT_EQ(rig->rotX, 0);
    // Within 8 s of a swipe the same turn does not swing...
    swipe({600, 300}, {0, 30});
    lift({600, 330});
    EXPECT_TRUE(rig->rotationWindowOpen());
    rig->rotX = 0;
    vehicle->transform().setEulerAngles({0, 91, 0});
    w.run(7.5);
    EXPECT_FLOAT_EQ(rig->rotX, 0);
    // ... and once the window closes it does.
    w.run(0.6);
    EXPECT_FALSE(rig->rotationWindowOpen());
    EXPECT_FLOAT_EQ(rig->rotX, 91);
    // The camera itself turns there smoothly, not at once.
    float yaw = cam->transform().eulerAngles().y;
    EXPECT_GT(yaw, 0.5f);
    EXPECT_LT(yaw, 91);
}

TEST_F(Rig, AWindowCutShortByDeactivationDoesNotStayOpen) {
    swipe({600, 300}, {0, 30});
    lift({600, 330});
    ASSERT_TRUE(rig->rotationWindowOpen());
    cam->setActive(false);  // stops its routines, the window's too
    w.step();
    cam->setActive(true);
    EXPECT_FALSE(rig->rotationWindowOpen());
    vehicle->transform().setEulerAngles({0, 120, 0});
    w.step();
    EXPECT_FLOAT_EQ(rig->rotX, 120) << "the swing works again";
}

TEST_F(Rig, ZoomWalksTheDistanceToItsBoundAndATrailerMinimumAboveTheMaximumWins) {
    rig->MinDistance = 3;
    rig->MaxDistance = 8;
    rig->DistanceCam = 8;
    w.run(6);
    ASSERT_NEAR(rig->DistanceCam1, 8, 0.01f);
    rig->ZoomIn();
    float placed = rig->DistanceCam1;
    w.step(0.02);
    EXPECT_FLOAT_EQ(rig->DistanceCam, 7.5f);
    EXPECT_FLOAT_EQ(rig->DistanceCam1, engine::lerp(placed, 7.5f, 3 * 0.02f));
    w.frames(20);
    EXPECT_FLOAT_EQ(rig->DistanceCam, 3) << "stays at the bound";
    EXPECT_GT(rig->DistanceCam1, 3.5f) << "the placed distance follows smoothly";
    rig->ZoomOut();
    w.frames(20);
    EXPECT_FLOAT_EQ(rig->DistanceCam, 8);
    // A hitched trailer raises the minimum over a short rig's maximum: the minimum holds, in either
    // direction of zoom.
    rig->MinDistance = 13;
    rig->ZoomIn();
    w.step();
    EXPECT_FLOAT_EQ(rig->DistanceCam, 13);
    rig->ZoomOut();
    w.step();
    EXPECT_FLOAT_EQ(rig->DistanceCam, 13);
}

TEST_F(Rig, AWallBehindTheCameraPullsItInUntilARayFindsSomethingElse) {
    rig->canRotate = false;
    rig->rotX = 0;
    rig->rotY = 0;
    rig->MinDistance = 3;
    rig->MaxDistance = 8;
    rig->DistanceCam = 8;
    cam->transform().setRotation(engine::fromEuler({0, 0, 0}));
    w.run(4);  // settle at 8 behind the centre
    ASSERT_NEAR(cam->transform().position().z, -8, 0.05f);
    EXPECT_FALSE(rig->wallBlocked());

    engine::SceneObject* wall = w.rt().createObject("Wall");
    wall->setTag("walls");
    wall->transform().setPosition({0, 0, -6.5f});
    wall->addComponent<engine::BoxCollider>()->setSize({10, 10, 0.2f});
    w.frames(3);
    EXPECT_TRUE(rig->wallBlocked());
    EXPECT_NEAR(cam->transform().position().z, -3, 1e-3f) << "in at MinDistance";

    // Blocked, the ray goes back from the camera: nothing within its 3 units keeps the camera in.
    w.frames(10);
    EXPECT_TRUE(rig->wallBlocked());
    EXPECT_NEAR(cam->transform().position().z, -3, 1e-3f);
    // A wall there keeps it in too.
    wall->transform().setPosition({0, 0, -4.5f});
    w.frames(3);
    EXPECT_TRUE(rig->wallBlocked());
    // Something that is not a wall clears the state, and the camera goes back out.
    wall->setTag("Untagged");
    w.frames(3);
    EXPECT_FALSE(rig->wallBlocked());
    EXPECT_LT(cam->transform().position().z, -3.5f);
}

TEST_F(Rig, PointViewsSitOnTheirViewpointAndAMissingOneIsReportedOnce) {
    engine::SceneObject* holder = w.rt().createObject("CameraPoint");
    holder->setTag("cameraPoint");
    engine::SceneObject* views = w.rt().createObject("Views", &holder->transform());
    engine::SceneObject* p2 = w.rt().createObject("P2", &views->transform());
    p2->transform().setPositionAndRotation({4, 3, -2}, engine::fromEuler({20, 300, 0}));
    rig->Point2 = p2;
    rig->camType = C::Point2;
    w.step();
    EXPECT_NEAR(glm::length(cam->transform().position() - Vec3(4, 3, -2)), 0, 1e-4f);
    EXPECT_LT(engine::angleBetween(cam->transform().rotation(), p2->transform().rotation()), 0.01f);
    Vec3 at = cam->transform().position();
    rig->camType = C::Point3;  // not set
    w.frames(3);
    EXPECT_EQ(cam->transform().position(), at);
    int errors = 0;
    for (auto& l : w.logs().lines())
        errors += l.level == engine::LogLevel::Error && l.text.find("Point3") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // Outside the open world the fifth view is the fourth.
    rig->SetPoint5Camera();
    EXPECT_EQ(rig->camType, C::Point4);
}

TEST_F(Rig, TheDetachStepFreesTheCameraAndHangsTheHoldersUnderTheCameraPoint) {
    engine::SceneObject* cp = w.rt().createObject("CameraPoint");
    cp->setTag("cameraPoint");
    engine::SceneObject* holder = w.rt().createObject("Views");
    engine::SceneObject* p1 = w.rt().createObject("P1", &holder->transform());
    rig->Point1 = p1;
    engine::SceneObject* carrier = w.rt().createObject("Carrier");
    carrier->transform().setPosition({5, 0, 0});
    cam->transform().setParent(&carrier->transform(), true);
    rig->SetPoint1Camera();
    w.run(0.9);
    EXPECT_EQ(cam->transform().parent(), &carrier->transform()) << "a second passes first";
    w.run(0.2);
    EXPECT_EQ(cam->transform().parent(), nullptr);
    EXPECT_EQ(holder->transform().parent(), &cp->transform());
}

TEST_F(Rig, EveryFreeFrameAsksForADetachStepYetOneRoutineServesThemAll) {
    cam->transform().setParent(&w.rt().createObject("Carrier")->transform(), true);
    size_t base = w.rt().activeRoutineCount();
    size_t most = 0;
    for (int i = 0; i < 180; ++i) {
        w.step();
        most = std::max(most, w.rt().activeRoutineCount());
    }
    EXPECT_LE(most, base + 1);
    EXPECT_EQ(cam->transform().parent(), nullptr);
    // No "cameraPoint" object: one error naming it, and the rest of the step is skipped.
    int errors = 0;
    for (auto& l : w.logs().lines())
        errors += l.level == engine::LogLevel::Error && l.text.find("\"cameraPoint\"") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(Rig, AShakeHoldsTheRigStill) {
    rig->isShaking = true;
    Vec3 at = cam->transform().position();
    rig->ZoomIn();
    centre->transform().setPosition({10, 0, 0});
    w.frames(5);
    EXPECT_EQ(cam->transform().position(), at);
}

}  // namespace
