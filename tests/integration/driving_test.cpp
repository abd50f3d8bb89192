// The forklift and the tow truck on their sites, driven by keys and by the on-screen driving controls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/vehicle_controller.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using engine::MobileInputMode;
using engine::Vec2;
using engine::Vec3;

// A world with the game attached, one environment and one machine at the origin, already settled
// on its wheels. If the machine does not load, `vehicle` and `controller` stay null.
struct Site {
    testing_support::TestWorld w;
    engine::SceneObject* vehicle = nullptr;
    engine::VehicleController* controller = nullptr;
    Site(const std::string& environment, const std::string& machine) {
        w.attachGame();
        EXPECT_TRUE(w.rt().instantiate(environment));
        // The quaternion is the identity, given with w first, so the machine is placed unturned
        // and faces +Z.
        vehicle = w.rt().instantiate(machine, Vec3(0), engine::Quat(1, 0, 0, 0));
        if (!vehicle) {
            // A constructor cannot use ASSERT, so the failure is recorded and the rest of the
            // setup is skipped.
            ADD_FAILURE() << machine << " did not load";
            return;
        }
        controller = vehicle->getComponent<engine::VehicleController>();
        steps(50);  // settle on the wheels
    }
    // Makes each frame exactly one fixed delta long, so that frames and physics steps advance
    // together. At 0.02 s a step, 50 steps are 1 s and 150 are 3 s.
    void steps(int n) { w.frames(n, w.rt().time().fixedDelta()); }
    Vec3 pos() { return vehicle->transform().position(); }
    // Heading in degrees, signed: positive toward +X.
    float yaw() {
        // A forward of (0, 0, 1) gives 0, (1, 0, 0) gives 90 and (-1, 0, 0) gives -90. The result
        // jumps from 180 to -180 past half a turn, so its sign tells the direction only for turns
        // shorter than that.
        Vec3 f = vehicle->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST(Machines, StandOnTheGroundAtTheirOriginAndFacePlusZ) {
    struct Case {
        const char* env;
        const char* machine;
    } cases[] = {{"environments/yard", "vehicles/forklift"}, {"environments/depot", "vehicles/tow_truck"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Site s(c.env, c.machine);
        // Ends the test if the machine is missing, since every check below goes through these
        // pointers.
        ASSERT_TRUE(s.controller);
        EXPECT_EQ(s.vehicle->tag(), "Player");
        EXPECT_NEAR(s.pos().y, 0, 0.1f);
        EXPECT_NEAR(s.yaw(), 0, 0.5f);
        for (auto* wheel : s.controller->wheels()) EXPECT_TRUE(wheel->isGrounded()) << wheel->name();
    }
    // The tow hitch sits at the tail, half a metre above the ground.
    Site tow("environments/depot", "vehicles/tow_truck");
    engine::SceneObject* hitch = tow.vehicle->findChild("TowHitch");
    ASSERT_TRUE(hitch);
    EXPECT_NEAR(hitch->transform().position().y, 0.5f, 0.1f);
    // The truck stands at the origin facing +Z, so the world position is also the offset from its
    // origin, and a negative z means behind it.
    EXPECT_LT(hitch->transform().position().z, -4.0f);
}

// Each machine gets three fresh worlds: one for the straight run followed by full lock at speed,
// and one for each turning direction from a standstill.
TEST(Machines, DriveStraightAtTheirTopSpeedTurnBothWaysAndStayUprightAtFullLock) {
    struct Case {
        const char* machine;
        float topSpeed;  // km/h
    } cases[] = {{"vehicles/forklift", 18}, {"vehicles/tow_truck", 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        {
            Site s("test/ground", c.machine);
            s.w.key(KeyCode::W, true);
            s.steps(400);  // 8 s
            EXPECT_NEAR(s.controller->speed(), c.topSpeed, 2.5f);
            EXPECT_NEAR(s.pos().x, 0, 0.3f);
            EXPECT_NEAR(s.yaw(), 0, 1.5f);
            // The slower machine's 18 km/h is 5 m/s, or 40 m in 8 s, so 15 m leaves ample room for
            // the time spent speeding up.
            EXPECT_GT(s.pos().z, 15);
            // The visible wheels sit on their wheels' centres, axles sideways, and spin as they roll.
            for (auto* wheel : s.controller->wheels()) {
                SCOPED_TRACE(wheel->name());
                engine::Transform& model = wheel->object().findChild("Model")->transform();
                Vec3 centre;
                engine::Quat turn;
                wheel->getWorldPose(centre, turn);
                EXPECT_LT(glm::length(model.position() - centre), 1e-3f);
                // The ground is at height 0, so the centre of a wheel resting on it is one radius
                // up.
                EXPECT_NEAR(model.position().y, wheel->radius, 0.05f);
                // The absolute value accepts a model whose axle points the other way, as on a
                // mirrored wheel. A dot product of 0.99 allows about 8 degrees off the axle line.
                EXPECT_GT(std::fabs(glm::dot(model.right(), s.vehicle->transform().right())), 0.99f);
                // A copy taken before the step. The dot product below falls under 0.9999 once the
                // wheel has turned more than about 0.8 degrees.
                Vec3 before = model.up();
                s.steps(1);
                EXPECT_LT(glm::dot(before, model.up()), 0.9999f);
            }
            // Full lock at top speed: it goes round without tipping over.
            s.w.key(KeyCode::D, true);
            // Both are tracked over the whole run because the end state alone could mislead: the
            // machine may lean and recover, or circle back to where it began. An upright machine
            // has an up.y of 1, and 0.95 corresponds to a lean of about 18 degrees.
            float lowest = 1, farthest = 0;
            for (int i = 0; i < 200; ++i) {
                s.steps(1);
                lowest = std::min(lowest, s.vehicle->transform().up().y);
                farthest = std::max(farthest, s.pos().x);
            }
            EXPECT_GT(lowest, 0.95f);
            EXPECT_GT(farthest, 3.0f);
        }
        for (KeyCode turn : {KeyCode::D, KeyCode::A}) {
            Site s("test/ground", c.machine);
            s.w.key(KeyCode::W, true);
            s.w.key(turn, true);
            s.steps(150);
            // Multiplying by the sign lets one bound serve both directions: a left turn to -25
            // degrees is compared as 25.
            float sign = turn == KeyCode::D ? 1.0f : -1.0f;
            EXPECT_GT(sign * s.yaw(), 20.0f) << (turn == KeyCode::D ? "right" : "left");
            EXPECT_GT(sign * s.pos().x, 0.5f);
        }
    }
}

// What the levels rely on: where the gates, the bay and the clear drive paths are.
TEST(Sites, GatesOpenFiveMetresWithSolidPostsAndThePathsAreClear) {
    testing_support::TestWorld w;
    w.attachGame();
    auto* physics = w.rt().system<engine::PhysicsSystem>();
    // Whether a ray from one point meets anything before it reaches the other. The length limit
    // keeps hits beyond `to` out of the answer.
    auto blocked = [&](Vec3 from, Vec3 to) {
        engine::RaycastHit hit;
        return physics->raycast(from, to - from, hit, glm::length(to - from));
    };
    {
        engine::SceneObject* yard = w.rt().instantiate("environments/yard");
        ASSERT_TRUE(yard);
        w.frames(1, 0.02);
        // The middle of each opening, at ground level; the rays below add the height.
        const Vec3 gates[] = {{0, 0, 25}, {12, 0, 50}, {0, 0, 75}};
        for (Vec3 g : gates) {
            // The sum is only a label that tells the gates apart in a failure: 25, 62 and 75.
            SCOPED_TRACE(g.x + g.z);
            // Along Z through the opening, at 1 m: nothing in the way; 2.6 m either side of the middle
            // lies inside a post.
            EXPECT_FALSE(blocked(g + Vec3(0, 1, -3), g + Vec3(0, 1, 3)));
            EXPECT_FALSE(blocked(g + Vec3(-2.3f, 1, -3), g + Vec3(-2.3f, 1, 3)));
            EXPECT_FALSE(blocked(g + Vec3(2.3f, 1, -3), g + Vec3(2.3f, 1, 3)));
            // Clear at 2.3 m and blocked at 2.65 m puts each post's inner face between the two, so
            // the opening is 4.6 to 5.3 m wide.
            EXPECT_TRUE(blocked(g + Vec3(-2.65f, 1, -3), g + Vec3(-2.65f, 1, 3)));
            EXPECT_TRUE(blocked(g + Vec3(2.65f, 1, -3), g + Vec3(2.65f, 1, 3)));
        }
        // The drive from the spawn through the three gates and on, 1 m up, with a metre to spare a side.
        const Vec3 path[] = {{0, 1, 0}, {0, 1, 25}, {12, 1, 50}, {0, 1, 75}, {0, 1, 85}};
        // Five points make four legs. The side rays are shifted along X, not square to the leg, so
        // on a slanted leg, 12 m across for 25 m along, they run about 0.9 m from the middle line.
        for (int i = 0; i + 1 < 5; ++i)
            for (float dx : {-1.0f, 0.0f, 1.0f})
                EXPECT_FALSE(blocked(path[i] + Vec3(dx, 0, 0), path[i + 1] + Vec3(dx, 0, 0)))
                    << i << " " << dx;
        // Both sites are built in the same place, so the yard has to be gone before the depot
        // comes, or its colliders could answer the rays below.
        w.rt().destroy(yard);
        w.step();
    }
    engine::SceneObject* depot = w.rt().instantiate("environments/depot");
    ASSERT_TRUE(depot);
    w.frames(1, 0.02);
    // The road from the spawn to the bay is clear the width of a truck, and the depot wall stands behind.
    for (float dx : {-1.3f, 0.0f, 1.3f}) EXPECT_FALSE(blocked(Vec3(dx, 1, 0), Vec3(dx, 1, 75))) << dx;
    // With the road clear up to z = 75, a hit on this ray places the wall between 75 and 90.
    EXPECT_TRUE(blocked(Vec3(0, 1, 70), Vec3(0, 1, 90)));
}

// The real driving controls over the forklift in the yard, with on-screen controls switched on.
struct Controls : Site {
    // Root of the controls; the paths given to at() and shown() are looked up below it.
    engine::SceneObject* ui = nullptr;
    // Refers to the input's own settings, so a test changes the live values by writing here. Site
    // is a base and is built first, so the world already exists when this is bound.
    engine::VehicleSettings& settings;
    // `underHud`: inside a full-screen canvas of a HUD, as a level may hold it.
    explicit Controls(bool underHud = false)
        : Site("environments/yard", "vehicles/forklift"), settings(w.input().vehicleSettings()) {
        // Set before the controls are created, so they meet the mobile settings from their first
        // step.
        settings.controllerType = engine::ControllerType::Mobile;
        settings.keyboardOnDesktop = false;
        // Stays null without a HUD, which leaves the controls without a parent.
        engine::Transform* parent = nullptr;
        if (underHud) {
            engine::SceneObject* hud = w.rt().createObject("Hud");
            hud->addComponent<engine::Canvas>();
            hud->addComponent<engine::LayoutRect>();
            parent = &hud->transform();
        }
        ui = w.rt().instantiate("ui/driving_controls", parent);
        EXPECT_TRUE(ui);
        // Gives the controls a step to act on the settings before a test looks at them.
        w.step();
    }
    // Screen position of a control's centre, ready to be fed as a touch. The layout is run first
    // so that the position is current even if nothing has stepped since the last change. A path
    // that is not found fails the test and yields (-1, -1).
    Vec2 at(const std::string& path) {
        w.rt().system<engine::UiSystem>()->layout(w.rt());
        Vec2 p{-1, -1};
        engine::SceneObject* o = ui->transform().find(path) ? &ui->transform().find(path)->object() : nullptr;
        EXPECT_TRUE(o && engine::ui::screenCenterOf(*o, p)) << path;
        return p;
    }
    // Also false when a parent is hidden. The path must exist, as the lookup is used directly.
    bool shown(const std::string& path) { return ui->transform().find(path)->object().activeInHierarchy(); }
};

// One set of controls goes through all the modes, so each case also shows that the group of the
// mode before it has been put away.
TEST(DrivingControls, EachModeShowsItsOwnGroupAndKeyboardControlsShowNone) {
    Controls c;
    struct Case {
        MobileInputMode mode;
        bool arrows, wheel, tilt;
    } cases[] = {{MobileInputMode::TouchButtons, true, false, false},
                 {MobileInputMode::SteeringWheel, false, true, false},
                 {MobileInputMode::Tilt, false, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.mode));
        c.settings.mobileInputMode = k.mode;
        // A change of mode is read back only after a step, in which the controls can respond to
        // it.
        c.w.step();
        EXPECT_TRUE(c.shown("Pedals"));
        EXPECT_EQ(c.shown("Arrows"), k.arrows);
        EXPECT_EQ(c.shown("SteeringWheel"), k.wheel);
        EXPECT_EQ(c.shown("Tilt"), k.tilt);
    }
    c.settings.controllerType = engine::ControllerType::Keyboard;
    c.w.step();
    for (const char* g : {"Pedals", "Arrows", "SteeringWheel", "Tilt"}) EXPECT_FALSE(c.shown(g)) << g;
}

// Every case starts in a new world, so the position at the end is the distance travelled from the
// origin.
TEST(DrivingControls, HoldingGasDrivesForwardAndEachSteeringModeTurns) {
    enum class Steer { None, LeftArrow, RightArrow, Wheel, Tilt };
    struct Case {
        Steer steer;
        float side;  // expected sign of the sideways travel
    } cases[] = {{Steer::None, 0},
                 {Steer::LeftArrow, -1},
                 {Steer::RightArrow, 1},
                 {Steer::Wheel, 1},
                 {Steer::Tilt, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.steer));
        Controls c;
        c.settings.mobileInputMode = k.steer == Steer::Wheel  ? MobileInputMode::SteeringWheel
                                     : k.steer == Steer::Tilt ? MobileInputMode::Tilt
                                                              : MobileInputMode::TouchButtons;
        c.w.step();
        auto& in = c.w.input();
        // Finger 1 holds the gas and finger 2 steers. The ids must differ for both to stay down
        // together, and the release further down has to name finger 1 again.
        in.feedTouch(1, c.at("Pedals/Gas"), true);
        if (k.steer == Steer::LeftArrow) in.feedTouch(2, c.at("Arrows/Left"), true);
        if (k.steer == Steer::RightArrow) in.feedTouch(2, c.at("Arrows/Right"), true);
        // Gravity as a device leaning to the right would feel it, about 24 degrees from atan(0.4 /
        // 0.9).
        if (k.steer == Steer::Tilt) in.feedAcceleration(Vec3(0.4f, -0.9f, 0));
        if (k.steer == Steer::Wheel) {
            // Grab the wheel's top and drag a quarter turn clockwise.
            Vec2 centre = c.at("SteeringWheel");
            // Screen y grows upward here, so adding 120 to it lands above the centre.
            in.feedTouch(2, centre + Vec2(0, 120), true);
            c.steps(1);
            // Nine moves of 10 degrees with a step after each, so the wheel sees a drag and not
            // one jump. The angle is measured clockwise from the top: 10 degrees is about (21,
            // 118) from the centre and 90 is (120, 0). The finger is never lifted, so the wheel
            // stays turned during the drive.
            for (int deg = 10; deg <= 90; deg += 10) {
                float r = glm::radians(float(deg));
                in.feedTouch(2, centre + Vec2(120 * std::sin(r), 120 * std::cos(r)), true);
                c.steps(1);
            }
        }
        c.steps(150);
        EXPECT_GT(glm::length(c.pos()), 3.0f);
        EXPECT_GT(c.pos().z, 2.0f);
        EXPECT_GT(c.controller->speed(), 5.0f);
        if (k.side == 0) {
            EXPECT_NEAR(c.pos().x, 0, 0.3f);
        } else {
            // The side is the sign of the expected travel, so x = -2 with the left arrow is
            // compared as 2.
            EXPECT_GT(k.side * c.pos().x, 0.5f);
            EXPECT_GT(k.side * c.yaw(), 10.0f);
        }
        // Letting go of the gas stops the drive.
        in.feedTouch(1, c.at("Pedals/Gas"), false);
        c.steps(2);
        // The input itself must be exactly zero; the forklift may still be rolling.
        EXPECT_EQ(c.controller->throttleInput(), 0);
    }
}

// The controls outlive the forklift. Between its destruction and its replacement `vehicle` points
// to an object that is gone, so only the controls are looked at there.
TEST(DrivingControls, HideWithoutAVehicleAndDriveTheOneThatReplacesIt) {
    Controls c;
    c.w.rt().destroy(c.vehicle);
    c.w.step();
    EXPECT_FALSE(c.shown("Pedals"));
    c.vehicle = c.w.rt().instantiate("vehicles/forklift", Vec3(0), engine::Quat(1, 0, 0, 0));
    // Has to be renewed together with `vehicle`, since the old controller went with the old
    // forklift.
    c.controller = c.vehicle->getComponent<engine::VehicleController>();
    // Lets the new forklift settle and gives the controls time to pick it up before the gas is
    // pressed.
    c.steps(50);
    EXPECT_TRUE(c.shown("Pedals"));
    c.w.input().feedTouch(1, c.at("Pedals/Gas"), true);
    c.steps(150);
    EXPECT_GT(c.pos().z, 3.0f);
}

TEST(DrivingControls, SitInTheBottomCornersFromFourThirdsToTwentyOneNinthsAlsoInsideAnotherCanvas) {
    // The sizes are 4:3, 16:9, 20:9 and 21:9. The same controls are carried through all of them,
    // so every change of size or mode must lay them out afresh.
    struct Screen {
        int w, h;
    } screens[] = {{1024, 768}, {1280, 720}, {2400, 1080}, {2520, 1080}};
    for (bool nested : {false, true}) {
        Controls c(nested);
        for (Screen sc : screens)
            for (MobileInputMode mode :
                 {MobileInputMode::TouchButtons, MobileInputMode::SteeringWheel, MobileInputMode::Tilt}) {
                SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h) + (nested ? " nested" : "") +
                             " mode " + std::to_string(int(mode)));
                c.w.rt().system<engine::RenderSystem>()->setScreenSize(sc.w, sc.h);
                c.settings.mobileInputMode = mode;
                c.w.step();
                // The corners read below are cached ones, so the layout has to run after the new
                // size and mode are in force.
                c.w.rt().system<engine::UiSystem>()->layout(c.w.rt());
                // Reduces a control's rectangle to two opposite corners, the lower left and the
                // upper right.
                auto box = [&](const char* path) {
                    auto& lr = *c.ui->transform().find(path)->object().getComponent<engine::LayoutRect>();
                    auto k = lr.cachedCorners();
                    return std::array<float, 4>{k[0].x, k[0].y, k[2].x, k[2].y};  // x0 y0 x1 y1
                };
                const char* left = mode == MobileInputMode::TouchButtons    ? "Arrows"
                                   : mode == MobileInputMode::SteeringWheel ? "SteeringWheel"
                                                                            : "Tilt";
                auto l = box(left), r = box("Pedals");
                for (auto b : {l, r}) {
                    EXPECT_GE(b[0], 0);
                    EXPECT_GE(b[1], 0);
                    EXPECT_LE(b[2], static_cast<float>(sc.w));
                    // With y growing upward, b[3] is the top edge: on a screen 768 high it may
                    // reach 460.8.
                    EXPECT_LE(b[3], static_cast<float>(sc.h) * 0.6f);  // the lower part of the screen
                }
                // Left group hugs the left edge, the pedals the right, with room between them.
                EXPECT_LT(l[0], static_cast<float>(sc.w) * 0.1f);
                EXPECT_GT(r[2], static_cast<float>(sc.w) * 0.9f);
                // The right edge of the left group must end before the left edge of the pedals, or
                // one touch could fall on both.
                EXPECT_LT(l[2], r[0]);
            }
    }
}

}  // namespace
