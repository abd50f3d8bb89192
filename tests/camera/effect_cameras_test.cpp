// The cameras around the rig: the follow point, the shake, the damped follow camera, the touch orbit
// camera, the trigger volumes that swap views, and the world markers.
#include <gtest/gtest.h>

#include "camera/action_cam.hpp"
#include "camera/camera_shake.hpp"
#include "camera/follow_player.hpp"
#include "camera/look_at_camera.hpp"
#include "camera/mobile_camera_control.hpp"
#include "camera/offroad_camera_controller.hpp"
#include "camera/smooth_follow.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/render/camera.hpp"
#include "flow/references.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

// Checks camera components in small worlds built by hand: each test creates the objects, steps
// frames so the components start and update, then compares poses, flags and log lines. Touches are
// fed into the input system, while trigger volumes have their enter and exit handlers called
// directly. References::Player is static state that several components take their target from, so
// a test that needs it sets it before the first step.
struct Cams : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override { w.attachGame(); }
    // Compares whole lines, so "off Cam Shake" does not count as "Cam Shake".
    int logged(const std::string& text) {
        int n = 0;
        for (auto& l : w.logs().lines()) n += l.text == text;
        return n;
    }
};

TEST_F(Cams, TheFollowPointRidesOnTheVehicleAndTurnsWithItOutsideTheFreeOrbit) {
    engine::SceneObject* vehicle = w.rt().createObject("Vehicle");
    vehicle->transform().setPositionAndRotation({3, 0, 4}, engine::fromEuler({0, 40, 0}));
    References::Player = vehicle;
    engine::SceneObject* cam = w.rt().createObject("Main Camera");
    auto* rig = cam->addComponent<OffroadCameraController>();
    engine::SceneObject* point = w.rt().createObject("FollowPoint");
    point->addComponent<FollowPlayer>();
    rig->OriginalOffset = {0, 1, 0};  // handed to the follow point when the rig starts
    w.step();
    EXPECT_EQ(point->transform().position(), Vec3(3, 1, 4));
    EXPECT_NEAR(point->transform().eulerAngles().y, 0, 1e-3f) << "the free orbit turns the view itself";
    rig->camType = OffroadCameraController::CamType::Point1;
    w.step();
    EXPECT_NEAR(point->transform().eulerAngles().y, 40, 1e-3f);
    // The vehicle still faces 40 degrees, but an offset straight up is not changed by yaw: (-2, 0,
    // 0) plus (0, 1, 0) gives (-2, 1, 0).
    vehicle->transform().setPosition({-2, 0, 0});
    w.step();
    EXPECT_EQ(point->transform().position(), Vec3(-2, 1, 0));
}

TEST_F(Cams, AShakeRollsTenTimesLogsItsStartAndEndAndRestoresTheAngles) {
    engine::SceneObject* cam = w.rt().createObject("Main Camera");
    auto* rig = cam->addComponent<OffroadCameraController>();
    auto* shake = cam->addComponent<CameraShake>();
    w.step();
    // Cleared first, so that the true expected after the call can only come from Cam_Shake.
    rig->isShaking = false;
    cam->transform().setEulerAngles({12, 30, 0});
    shake->Cam_Shake();
    EXPECT_TRUE(rig->isShaking);
    // The first roll comes at once.
    int peaks = std::abs(cam->transform().eulerAngles().z - 2) < 1e-3f ? 1 : 0;
    EXPECT_EQ(peaks, 1);
    bool askedAgain = false;
    // Frames a little over 0.01 s: each wait takes one frame.
    for (int f = 0; f < 40 && shake->shaking(); ++f) {
        w.step(0.011);
        float roll = cam->transform().eulerAngles().z;
        // A roll of 2 degrees marks a peak; frames with another roll are not counted.
        if (std::abs(roll - 2) < 1e-3f) ++peaks;
        // A second request while rolled must not keep the rolled angles for the end.
        if (!askedAgain && std::abs(roll - 2) < 1e-3f) {
            shake->Cam_Shake();
            askedAgain = true;
        }
        // The rig may be released only once the shake is over, otherwise it would move the camera
        // between two rolls.
        EXPECT_TRUE(rig->isShaking || !shake->shaking());
    }
    // One peak came with the call itself and nine from the loop. The second request neither
    // restarts the count nor adds to it, and the single pair of log lines below shows the same.
    EXPECT_EQ(peaks, 10);
    EXPECT_FALSE(rig->isShaking);
    Vec3 e = cam->transform().eulerAngles();
    EXPECT_NEAR(e.x, 12, 1e-3f);
    EXPECT_NEAR(e.y, 30, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_EQ(logged("Cam Shake"), 1);
    EXPECT_EQ(logged("off Cam Shake"), 1);
    size_t on = 0, off = 0;
    // Each text occurs once at this point, so the last index stored is its only position.
    for (size_t i = 0; i < w.logs().lines().size(); ++i) {
        if (w.logs().lines()[i].text == "Cam Shake") on = i;
        if (w.logs().lines()[i].text == "off Cam Shake") off = i;
    }
    EXPECT_LT(on, off);
    // A later shake runs again from the start.
    shake->Cam_Shake();
    // Half a second at 0.011 s a frame is about 45 frames, more than the 40 the loop above allowed
    // for a whole shake.
    w.run(0.5, 0.011);
    EXPECT_EQ(logged("off Cam Shake"), 2);
}

TEST_F(Cams, SmoothFollowWrapsItsYawOffsetAndSitsBehindAndAboveTheTarget) {
    engine::SceneObject* target = w.rt().createObject("Target");
    target->setTag("Vehicle");
    target->transform().setPositionAndRotation({0, 1, 0}, engine::fromEuler({0, 90, 0}));
    engine::SceneObject* cam = w.rt().createObject("Cam");
    auto* sf = cam->addComponent<SmoothFollow>();
    // The wrap is not a modulo: past 180 the offset jumps to -180 and past 360 to 0, with the
    // signs mirrored for negative values. So 200 gives -180, where a modulo would give -160. The
    // limits themselves are not past: 180 stays, and 360 only counts as past 180.
    struct Case {
        float in, out;
    } cases[] = {{200, -180}, {400, 0}, {-190, 180}, {-400, 0}, {90, 90}, {180, 180}, {360, -180}};
    for (const Case& c : cases) {
        sf->RotationY = c.in;
        sf->resetY();
        EXPECT_FLOAT_EQ(sf->RotationY, c.out) << c.in;
    }
    sf->RotationY = 0;
    sf->rotationDamping = 1000;  // factor × delta above 1: straight to the wanted pose
    sf->heightDamping = 1000;
    w.step();
    EXPECT_EQ(sf->target.get(), target) << "found by its tag";
    Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, -10, 1e-3f);  // 10 behind a target facing +X
    EXPECT_NEAR(p.y, 6, 1e-3f);    // 5 above it
    EXPECT_NEAR(p.z, 0, 1e-3f);
    // From (-10, 6, 0) to the target at (0, 1, 0) the direction is (10, -5, 0); a dot product of 1
    // means the camera looks straight along it.
    EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(Vec3(10, -5, 0))), 1, 1e-4f);
    sf->Free = true;
    // 500 is past 360, so the wrap must bring it to 0 even in a frame that does not move the
    // camera.
    sf->RotationY = 500;
    target->transform().setPosition({50, 1, 0});
    w.step();
    EXPECT_EQ(cam->transform().position(), p) << "Free leaves the camera alone";
    EXPECT_FLOAT_EQ(sf->RotationY, 0) << "but the offset is still wrapped";
    // Each call changes its value by 0.3, up for true and down for false: height 5 to 5.3,
    // distance 10 to 9.7. No frame has to pass.
    sf->HeightChange(true);
    sf->DistanceChange(false);
    EXPECT_FLOAT_EQ(sf->height, 5.3f);
    EXPECT_FLOAT_EQ(sf->distance, 9.7f);
}

TEST_F(Cams, FollowAndOrbitCamerasTakeTheSpawnedMachineThoughItsRootIsTaggedPlayer) {
    engine::SceneObject* other = w.rt().createObject("Placed");
    other->setTag("Vehicle");  // a scene's own machine counts only while nothing was spawned
    engine::SceneObject* spawned = w.rt().createObject("Spawned");
    spawned->setTag("Player");
    // Set before the step in which both cameras look for a target. A search for the "Vehicle" tag
    // alone would pick the placed machine, as the spawned root does not carry that tag.
    References::Player = spawned;
    auto* sf = w.rt().createObject("Follow")->addComponent<SmoothFollow>();
    auto* mc = w.rt().createObject("Orbit")->addComponent<mobileCameraControl>();
    w.step();
    EXPECT_EQ(sf->target.get(), spawned);
    EXPECT_EQ(mc->target.get(), spawned);
}

// Adds a machine tagged "Vehicle" for the orbit camera to find. The step in SetUp lets the camera
// start, so the tests read settled starting angles and distances.
struct TouchOrbit : Cams {
    engine::SceneObject* cam = nullptr;
    mobileCameraControl* mc = nullptr;
    void SetUp() override {
        Cams::SetUp();
        engine::SceneObject* v = w.rt().createObject("Truck");
        v->setTag("Vehicle");
        cam = w.rt().createObject("Cam");
        cam->transform().setPosition({0, 2, -10});
        mc = cam->addComponent<mobileCameraControl>();
        w.step();
    }
    // Feeds both fingers before one step, so the camera sees them land, move or lift in the same
    // frame.
    void fingers(Vec2 a, Vec2 b, bool down = true) {
        w.input().feedTouch(0, a, down);
        w.input().feedTouch(1, b, down);
        w.step();
    }
};

TEST_F(TouchOrbit, SpreadingTwoFingersBringsTheCameraCloserAndAZeroGapDoesNothing) {
    float before = mc->wantedDistance();
    // The first frame only sets a gap of 100 pixels to compare with; the second widens it to 200
    // and moves the camera in.
    fingers({600, 360}, {700, 360});
    fingers({550, 360}, {750, 360});
    EXPECT_LT(mc->wantedDistance(), before);
    float spread = mc->wantedDistance();
    // The fingers are still down, so this is a pinch from 200 pixels to 50.
    fingers({600, 360}, {650, 360});
    EXPECT_GT(mc->wantedDistance(), spread) << "pinching in moves it away";
    // Both fingers lift and an empty frame follows, so the next landing is a new gesture and not a
    // jump from the old gap.
    fingers({600, 360}, {650, 360}, false);
    w.step();
    // Two fingers that land on one spot have no gap to compare against: their first spread is ignored.
    before = mc->wantedDistance();
    fingers({640, 360}, {640, 360});
    fingers({540, 360}, {740, 360});
    EXPECT_FLOAT_EQ(mc->wantedDistance(), before);
    // The placed distance glides on after the fingers lift.
    fingers({540, 360}, {740, 360}, false);
    float placed = mc->placedDistance();
    w.frames(5);
    EXPECT_NE(mc->placedDistance(), placed);
}

TEST_F(TouchOrbit, OneFingerOrbitsButTurnsTheCameraOnlyInsideTheSteeringRegion) {
    engine::Quat rot = cam->transform().rotation();
    Vec2 start = mc->orbitAngles();
    // The left quarter of a 1280-wide screen is outside the region.
    w.input().feedTouch(0, {100, 400}, true);
    w.step();
    w.input().feedTouch(0, {200, 400}, true);
    w.step();
    // 100 pixels times 5 times 0.002 turns the orbit by 1.
    EXPECT_FLOAT_EQ(mc->orbitAngles().x, start.x + 100 * 5 * 0.002f);
    // Outside the region the drag is added to the orbit angles, but the camera's own rotation must
    // stay exactly as it was.
    EXPECT_EQ(cam->transform().rotation(), rot);
    w.input().feedTouch(0, {200, 400}, false);
    w.frames(2);
    // The old finger has been up for two frames, so landing at 700 starts a new touch instead of a
    // 500 pixel drag. 700 lies well to the right of the left quarter, which ends at 320.
    w.input().feedTouch(0, {700, 400}, true);
    w.step();
    w.input().feedTouch(0, {800, 400}, true);
    w.step();
    EXPECT_GT(engine::angleBetween(cam->transform().rotation(), rot), 0.01f);
}

TEST_F(Cams, TheActionCameraAndTheWheelViewFollowThePlayerInAndOut) {
    engine::SceneObject* main = w.rt().createObject("Main Camera");
    main->setTag("MainCamera");
    auto* mainCam = main->addComponent<engine::Camera>();
    auto* actionCamObj = w.rt().createObject("Action");
    auto* action = actionCamObj->addComponent<engine::Camera>();
    // Off at the start, so that one camera at a time is enabled and each swap shows on both.
    action->setEnabled(false);
    engine::SceneObject* zone = w.rt().createObject("Zone");
    auto* ac = zone->addComponent<ActionCam>();
    ac->actionCam = action;
    auto* turn = zone->addComponent<CameraRotationTrigger>();
    engine::SceneObject* vehicle = w.rt().createObject("Vehicle");
    auto* vc = vehicle->addComponent<engine::VehicleController>();
    engine::SceneObject* body = w.rt().createObject("Body", &vehicle->transform());
    // Here the tag sits on the child that holds the collider, and the machine has no rigid body;
    // the truck further down covers the other layout.
    body->setTag("Player");
    auto* bodyCol = body->addComponent<engine::BoxCollider>();
    engine::SceneObject* other = w.rt().createObject("Crate");
    auto* otherCol = other->addComponent<engine::BoxCollider>();
    w.step();
    // An untagged collider must change neither the cameras nor the wheel view.
    ac->onTriggerEnter(*otherCol);
    turn->onTriggerEnter(*otherCol);
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Chase);
    ac->onTriggerEnter(*bodyCol);
    turn->onTriggerEnter(*bodyCol);
    EXPECT_FALSE(mainCam->enabled());
    EXPECT_TRUE(action->enabled());
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Wheel);
    EXPECT_EQ(logged("inside action cam"), 1);
    ac->onTriggerExit(*bodyCol);
    turn->onTriggerExit(*bodyCol);
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_FALSE(action->enabled());
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Chase);
    EXPECT_EQ(logged("outside action cam"), 1);

    // A machine tagged on its body, whose cab and bed colliders enter one by one: the views swap once,
    // and back only when the last of them has left.
    engine::SceneObject* truck = w.rt().createObject("Truck");
    truck->setTag("Player");
    truck->addComponent<engine::RigidBody>();
    // Neither part is tagged itself. They count as the player through their attached rigid body,
    // whose object has the tag.
    auto* cab = w.rt().createObject("Cab", &truck->transform())->addComponent<engine::BoxCollider>();
    auto* bed = w.rt().createObject("Bed", &truck->transform())->addComponent<engine::BoxCollider>();
    w.step();
    // The rest of the test depends on this link, so it stops here if the step did not make it.
    ASSERT_EQ(cab->attachedRigidbody(), truck->getComponent<engine::RigidBody>());
    for (auto* c : {cab, bed}) {
        ac->onTriggerEnter(*c);
        turn->onTriggerEnter(*c);
    }
    EXPECT_FALSE(mainCam->enabled());
    // The truck has no VehicleController: the mode that changes belongs to the first vehicle,
    // which has the only one in this world.
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Wheel);
    // One line from the first machine and one from the truck, although two of its colliders
    // entered.
    EXPECT_EQ(logged("inside action cam"), 2);
    // With two colliders inside, the first exit leaves one, so a swap back here would be too
    // early.
    ac->onTriggerExit(*cab);
    turn->onTriggerExit(*cab);
    EXPECT_FALSE(mainCam->enabled()) << "the bed is still inside";
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Wheel);
    ac->onTriggerExit(*bed);
    turn->onTriggerExit(*bed);
    EXPECT_TRUE(mainCam->enabled());
    EXPECT_EQ(vc->cameraMode, engine::VehicleCameraMode::Chase);
    EXPECT_EQ(logged("outside action cam"), 2);
}

TEST_F(Cams, MarkersFaceTheCameraLevelAndScaleWithItsDistance) {
    engine::SceneObject* main = w.rt().createObject("Main Camera");
    main->setTag("MainCamera");
    main->transform().setPosition({0, 50, -222});
    engine::SceneObject* marker = w.rt().createObject("Marker");
    marker->addComponent<LookAtCamera>();
    marker->addComponent<IconSizewithcameraWorld>();
    w.step();
    Vec3 e = marker->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f) << "never tilts toward the raised camera";
    // The marker stands at the origin and the camera on the -Z side, so facing it takes a half
    // turn.
    EXPECT_NEAR(e.y, 180, 1e-3f);
    float d = glm::length(Vec3(0, 50, -222));
    // The scale is 0.143 at a distance of 222 and grows in proportion. The raised camera is about
    // 227.56 away, which gives about 0.1466.
    EXPECT_NEAR(marker->transform().localScale().x, d / 222 * 0.143f, 1e-5f);
    main->transform().setPosition({0, 0, -222});
    w.step();
    EXPECT_NEAR(marker->transform().localScale().x, 0.143f, 1e-5f);
    // The camera now sits on the marker: a distance of zero must give a scale of zero. The facing
    // has no direction to follow here, so it is not compared.
    main->transform().setPosition({0, 0, 0});
    w.step();
    EXPECT_NEAR(marker->transform().localScale().x, 0, 1e-6f);
}

}  // namespace
