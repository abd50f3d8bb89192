// Wheels, the vehicle controller and the test scene driven end to end.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>

#include "app/script.hpp"
#include "engine/core/axes.hpp"
#include "engine/physics/registration.hpp"
#include "engine/physics/trigger_reporter.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsWorld;

namespace {

// A fresh world with one vehicle in it, either from the whole PhysicsTest scene or from just the
// ground and vehicle prefabs. Tests build a new one for each case, so no pose, key or controller
// setting carries over. The failed-load check is an EXPECT because gtest's ASSERT macros return
// from the function and cannot be used in a constructor.
struct Drive {
    PhysicsWorld w;
    SceneObject* vehicle = nullptr;
    VehicleController* controller = nullptr;
    explicit Drive(bool scene = true) {
        if (scene) {
            EXPECT_TRUE(w.rt().loadScene("PhysicsTest"));
            vehicle = w.rt().findWithTag("Vehicle");
        } else {
            w.rt().instantiate("test/ground");
            // Spawned with its origin 0.8 up, so tests let it settle for some steps before they
            // take a starting position or measure anything.
            vehicle = w.rt().instantiate("test/vehicle", {0, 0.8f, 0}, Quat(1, 0, 0, 0));
        }
        controller = vehicle->getComponent<VehicleController>();
    }
    Vec3 pos() { return vehicle->transform().position(); }
    // The key goes up after the last step and no further step follows, so a check made right after
    // this sees the vehicle as the last step with the key down left it.
    void hold(KeyCode k, int steps) {
        w.world().key(k, true);
        w.steps(steps);
        w.world().key(k, false);
    }
};

TEST(Wheels, TouchTheGroundAndReportIt) {
    Drive d(false);
    d.w.steps(100);
    std::vector<WheelCollider*> wheels;
    d.vehicle->getComponentsInChildren(wheels);
    ASSERT_EQ(wheels.size(), 4u);
    Collider* ground = d.w.rt().find("Ground")->getComponent<Collider>();
    // The load check below allows a quarter either way: 1200 * 9.81 / 4 is 2943, so each wheel may
    // carry from about 2207 to 3679.
    for (auto* wc : wheels) {
        WheelHit hit;
        ASSERT_TRUE(wc->getGroundHit(hit)) << wc->name();
        EXPECT_EQ(hit.collider, ground);
        EXPECT_NEAR(hit.point.y, 0, 0.01f);
        EXPECT_GT(hit.normal.y, 0.99f);
        // Four wheels share the weight.
        EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 1200 * 9.81f / 4 * 0.25f) << wc->name();
        Vec3 p;
        Quat q;
        wc->getWorldPose(p, q);
        EXPECT_NEAR(p.y, 0.4f, 0.02f);  // the wheel's centre one radius up
    }
    // Lifted off the ground, no wheel touches anything.
    d.vehicle->transform().setPosition({0, 20, 0});
    // One step is enough to refresh the wheels' contacts and far too short for the vehicle to fall
    // back from 20 up.
    d.w.steps(1);
    for (auto* wc : wheels) EXPECT_FALSE(wc->isGrounded()) << wc->name();
}

TEST(Vehicle, DrivesOnlyWhenItMayAndSpinsItsWheels) {
    struct Case {
        bool canControl;
        bool moves;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        Drive d(false);
        // Set before the first step, so the locked vehicle is never under control, not even while
        // it settles.
        d.controller->canControl = c.canControl;
        d.w.steps(50);
        Vec3 start = d.pos();
        d.hold(KeyCode::W, 100);
        float travelled = d.pos().z - start.z;
        auto* wheel = d.vehicle->findChild("WheelRL")->getComponent<WheelCollider>();
        if (c.moves) {
            EXPECT_GT(travelled, 5.0f);
            EXPECT_GT(d.controller->speed(), 10.0f);
            // The angle has to add up past a full turn to pass. With a radius of 0.4 a turn covers
            // about 2.5, so the 5 or more travelled is about two turns.
            EXPECT_GT(wheel->rotation(), 360.0f);  // forward travel turns it positive
            EXPECT_NEAR(std::fabs(d.pos().x - start.x), 0, 0.5f);
        } else {
            EXPECT_NEAR(travelled, 0, 0.05f);
            // Compared exactly: a vehicle that may not be controlled gets no torque and no
            // throttle at all from the held key, not merely too little to move it.
            EXPECT_EQ(wheel->motorTorque, 0);
            EXPECT_EQ(d.controller->throttleInput(), 0);
        }
    }
}

TEST(Vehicle, SteersFromKeysTheAxesAndTracks) {
    enum class Via { Keys, Axes, Tracks, RearSteer };
    for (Via via : {Via::Keys, Via::Axes, Via::Tracks, Via::RearSteer}) {
        Drive d(false);
        Input& in = d.w.world().input();
        d.w.steps(50);
        if (via == Via::Axes) {
            // No key drives: the throttle and the steering come from a source of their own.
            in.vehicleSettings().controllerType = ControllerType::Mobile;
            in.vehicleSettings().keyboardOnDesktop = false;
            int source = in.openAxisSource();
            // Set once and left alone: the source has to keep its values through all the steps
            // that follow.
            in.setAxis(source, kThrottleAxis, 1);
            in.setAxis(source, kSteerAxis, 1);
            d.w.steps(100);
        } else {
            // Both flags stay false for plain keys, which makes that case the ordinary
            // front-steered one.
            d.controller->tracked = via == Via::Tracks;
            d.controller->rearWheelSteer = via == Via::RearSteer;
            // Without all-wheel drive the pull is left to the wheels that do not steer, here the
            // front ones, which is what the torque checks below tell apart.
            if (via == Via::RearSteer) d.controller->allWheelDrive = false;
            d.w.world().key(KeyCode::W, true);
            d.w.world().key(KeyCode::D, true);
            d.w.steps(100);
        }
        if (via == Via::RearSteer) {
            // The rear wheels turn against the turn and the front ones pull.
            auto* front = d.vehicle->findChild("WheelFL")->getComponent<WheelCollider>();
            auto* rear = d.vehicle->findChild("WheelRL")->getComponent<WheelCollider>();
            EXPECT_EQ(front->steerAngle, 0);
            EXPECT_LT(rear->steerAngle, -10.0f);
            EXPECT_GT(front->motorTorque, 0);
            EXPECT_EQ(rear->motorTorque, 0);
        }
        // Positive steering turns the heading from +Z toward +X.
        float yaw = d.vehicle->transform().eulerAngles().y;
        // The two bounds together reject a turn the wrong way however the angle is reported: 10
        // degrees to the other side reads as -10 and fails here, or as 350 and fails the next
        // check.
        EXPECT_GT(yaw, 10.0f) << int(via);
        EXPECT_LT(yaw, 180.0f) << int(via);
        EXPECT_GT(d.pos().x, 0.5f) << int(via);
    }
}

// A runtime's driving axes without the input layer: whatever the test writes.
struct FixedAxes : System, Axes {
    // The transparent comparator lets find() take the string_view as it is, without building a
    // std::string for each lookup.
    std::map<std::string, float, std::less<>> values;
    float getAxis(std::string_view name) const override {
        auto it = values.find(name);
        // An axis the test has not written reads as released, so the vehicle can settle before any
        // values are set.
        return it == values.end() ? 0.0f : it->second;
    }
};

// With no input layer at all, the axes alone drive: throttle forward, brake from rest backwards,
// steer turning toward +X.
TEST(Vehicle, MovesByTheAxesAloneWithoutAnInputLayer) {
    struct Case {
        const char* what;
        float throttle, brake, steer;
        float dz, dx;  // expected sign of the travel along Z and X
    } cases[] = {{"throttle", 1, 0, 0, 1, 0}, {"brake", 0, 1, 0, -1, 0}, {"steer", 1, 0, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registry reg;
        physics::registerComponents(reg);
        Runtime rt(reg, testing_support::realAssets());
        // The runtime owns the system; the returned pointer is kept so that the values can be
        // changed between frames.
        auto* axes = rt.addSystem(std::make_unique<FixedAxes>());
        rt.addSystem(std::make_unique<PhysicsSystem>());
        // Guards the premise of the test: if an Input system were present, the movement would no
        // longer prove that the axes alone are enough.
        ASSERT_EQ(rt.system<Input>(), nullptr);
        rt.instantiate("test/ground");
        SceneObject* v = rt.instantiate("test/vehicle", {0, 0.8f, 0}, Quat(1, 0, 0, 0));
        ASSERT_TRUE(v);
        const double dt = rt.time().fixedDelta();
        // Each frame is given exactly one fixed delta of time, first to settle the vehicle and
        // later to drive it.
        for (int i = 0; i < 50; ++i) rt.frame(dt);
        Vec3 start = v->transform().position();
        axes->values = {{"Throttle", c.throttle}, {"Brake", c.brake}, {"Steer", c.steer}};
        for (int i = 0; i < 100; ++i) rt.frame(dt);
        Vec3 moved = v->transform().position() - start;
        // Multiplying by the expected sign lets one check serve both directions: for the brake, a
        // move of -3 gives 3 and passes, while any forward move comes out negative and fails.
        EXPECT_GT(c.dz * moved.z, 1.0f);
        if (c.dx == 0)
            EXPECT_NEAR(moved.x, 0, 0.5f);
        else
            EXPECT_GT(c.dx * moved.x, 0.5f);
        rt.shutdown();
    }
}

// Keys reach the controller only through the axes: when the input layer does not let keyboard drive,
// a held W does nothing, while an axis source still drives.
TEST(Vehicle, KeysDriveOnlyWhenTheInputLayerMapsThemOntoTheAxes) {
    struct Case {
        ControllerType type;
        bool keyboardOnDesktop;
        bool throughSource;
        bool moves;
    } cases[] = {{ControllerType::Keyboard, false, false, true},
                 {ControllerType::Mobile, true, false, true},
                 {ControllerType::Mobile, false, false, false},
                 {ControllerType::Mobile, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " " + std::to_string(c.keyboardOnDesktop) + " " +
                     std::to_string(c.throughSource));
        Drive d(false);
        Input& in = d.w.world().input();
        in.vehicleSettings().controllerType = c.type;
        in.vehicleSettings().keyboardOnDesktop = c.keyboardOnDesktop;
        d.w.steps(50);
        float z = d.pos().z;
        // W is held in this case too, but the case before it has the same settings and shows that
        // the key does nothing there, so the travel must come from the source.
        if (c.throughSource) in.setAxis(in.openAxisSource(), kThrottleAxis, 1);
        d.hold(KeyCode::W, 100);
        if (c.moves) {
            EXPECT_GT(d.pos().z - z, 5.0f);
        } else {
            EXPECT_NEAR(d.pos().z - z, 0, 0.05f);
            EXPECT_EQ(d.controller->throttleInput(), 0);
        }
    }
}

// The handbrake brakes the wheels that do not steer (all of a tracked machine's) and stops a rolling
// machine sooner than letting it coast.
TEST(Vehicle, TheHandbrakeBrakesTheWheelsThatDoNotSteer) {
    struct Case {
        bool tracked, rearWheelSteer;
        std::array<bool, 4> braked;  // FL FR RL RR
    } cases[] = {{false, false, {false, false, true, true}},
                 {false, true, {true, true, false, false}},
                 {true, false, {true, true, true, true}}};
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tracked) + " " + std::to_string(c.rearWheelSteer));
        float coasted = 0;
        // Coasting has to run first, since its distance is the yardstick for the handbrake run.
        // Both runs get the same settling, the same 60 steps of throttle and the same 40 steps of
        // rolling.
        for (bool handbrake : {false, true}) {
            Drive d(false);
            d.controller->tracked = c.tracked;
            d.controller->rearWheelSteer = c.rearWheelSteer;
            d.w.steps(50);
            d.hold(KeyCode::W, 60);
            float z = d.pos().z;
            if (handbrake) d.w.world().key(KeyCode::Space, true);
            d.w.steps(40);
            float travelled = d.pos().z - z;
            if (!handbrake) {
                coasted = travelled;
                continue;
            }
            EXPECT_EQ(d.controller->handbrakeInput(), 1);
            // Torques are compared exactly: a braked wheel gets the controller's full brake torque
            // and the others get none, so a handbrake spread over all four wheels would fail the
            // first two cases.
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(d.vehicle->findChild(names[i])->getComponent<WheelCollider>()->brakeTorque,
                          c.braked[i] ? d.controller->maxBrakeTorque : 0.0f)
                    << names[i];
            // At least a fifth shorter than coasting: after 10 of coasting, the braked run has to
            // stay under 8.
            EXPECT_LT(travelled, coasted * 0.8f);
        }
    }
}

TEST(Vehicle, CameraModesGiveTargets) {
    Drive d(false);
    d.w.steps(20);
    CameraPose chase = d.controller->cameraTarget();
    Vec3 p = d.pos();
    // Behind means a smaller z only because the vehicle still has its spawn rotation and faces +Z.
    EXPECT_NEAR(chase.position.z, p.z - d.controller->chaseDistance, 0.1f);
    EXPECT_NEAR(chase.position.y, p.y + d.controller->chaseHeight, 0.1f);
    // The dot product of two unit vectors above 0.999 means that the camera looks at the vehicle
    // to within about 2.6 degrees.
    EXPECT_GT(glm::dot(chase.rotation * Vec3(0, 0, 1), glm::normalize(p - chase.position)), 0.999f);
    d.controller->cycleCamera();
    EXPECT_EQ(d.controller->cameraMode, VehicleCameraMode::Wheel);
    // The offset is in the vehicle's own frame, so it is carried into the world before the
    // comparison.
    EXPECT_NEAR(glm::length(d.controller->cameraTarget().position -
                            d.vehicle->transform().transformPoint(d.controller->wheelCameraOffset)),
                0, 1e-4f);
}

// The same inputs from the same start give the same poses, bit for bit.
TEST(Vehicle, SameInputsSamePositionsAfter600Steps) {
    auto run = [] {
        Drive d;
        std::vector<float> out;
        // W is held for steps 0 to 399, A for 151 to 249 and S from 451 on. This covers driving,
        // turning, rolling free and reversing the input.
        for (int i = 0; i < 600; ++i) {
            d.w.world().key(KeyCode::W, i < 400);
            d.w.world().key(KeyCode::A, i > 150 && i < 250);
            d.w.world().key(KeyCode::S, i > 450);
            d.w.steps(1);
        }
        Vec3 p = d.pos();
        Quat q = d.vehicle->transform().rotation();
        return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    };
    auto a = run();
    auto b = run();
    // Exact equality of floats is intended; a tolerance would hide small differences between runs
    // that grow over a longer drive.
    EXPECT_EQ(a, b);
    EXPECT_GT(std::fabs(a[0]) + std::fabs(a[2]), 10.0f);  // it really went somewhere
}

TEST(TestScene, ScriptDrivesTheVehicleIntoTheTrigger) {
    PhysicsWorld w;
    app::ScriptRunner script;
    std::string err;
    ASSERT_TRUE(
        script.load(std::string(GW_SOURCE_DIR) + "/tests/engine/physics/drive_into_trigger.json", err))
        << err;
    // The loaded script is moved into the runtime, so from here on only the runner pointer may be
    // used. It is attached before the scene loads.
    auto* runner = w.rt().addSystem(std::make_unique<app::ScriptRunner>(std::move(script)));
    runner->attach(w.rt());
    ASSERT_TRUE(w.rt().loadScene("PhysicsTest"));
    auto* reporter = w.rt().findObjectOfType<TriggerReporter>();
    ASSERT_NE(reporter, nullptr);
    // At most 600 steps of a sixtieth of a second, ten seconds in all, so a script that never
    // finishes fails the next check instead of hanging the test.
    for (int i = 0; i < 600 && !runner->finished(); ++i) w.world().step(1.0 / 60.0);
    EXPECT_TRUE(runner->finished());
    EXPECT_FALSE(runner->failed()) << runner->failure();
    auto entered = w.rt().trace().named("trigger_entered");
    // Exactly one entry: a second report, for another collider or a repeated enter, would fail
    // here.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0]["other"], "Body");
    EXPECT_EQ(entered[0]["tag"], "Player");
    // The wall stops it before it leaves the ground.
    EXPECT_LT(w.rt().findWithTag("Vehicle")->transform().position().z, 45.0f);
}

}  // namespace
