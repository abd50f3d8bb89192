// The on-screen driving controls set the input layer's driving axes, by the runtime's control settings.
#include <gtest/gtest.h>

#include "engine/core/axes.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/vehicle_touch_controls.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::ControllerType;
using engine::MobileInputMode;

// Each case gets a new world, so nothing held in one row carries into the next. Every row also
// feeds inputs its scheme must ignore: the tilt row holds left and turns the wheel to 0.7, yet
// expects steer 0.
TEST(VehicleTouchControls, FeedTheDrivingAxesOfTheCurrentScheme) {
    struct Case {
        const char* what;
        ControllerType type;
        MobileInputMode mode;
        bool gas, brake, left, right;
        // Never zero, so a wheel leaking into the arrow schemes would show: with right held and
        // the wheel at 0.5, steer must be exactly 1.
        float wheel;
        // Expected axis values; steer is signed, -1 for full left and 1 for full right.
        float throttle, brakeAxis, steer;
    } cases[] = {
        {"pedal and right arrow", ControllerType::Mobile, MobileInputMode::TouchButtons, true, false, false,
         true, 0.5f, 1, 0, 1},
        {"brake and left arrow", ControllerType::Mobile, MobileInputMode::TouchButtons, false, true, true,
         false, 0.5f, 0, 1, -1},
        {"the wheel, not the arrows", ControllerType::Mobile, MobileInputMode::SteeringWheel, true, false,
         false, true, -0.5f, 1, 0, -0.5f},
        {"tilt: the pedals only", ControllerType::Mobile, MobileInputMode::Tilt, true, false, true, false,
         0.7f, 1, 0, 0},
        {"keyboard controls: nothing", ControllerType::Keyboard, MobileInputMode::TouchButtons, true, true,
         false, true, 0.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestWorld w;
        engine::Input& in = w.input();
        in.vehicleSettings() = {c.type, c.mode, false, 0.5f};  // no key drives
        auto* controls = w.rt().createObject("DrivingControls")->addComponent<engine::VehicleTouchControls>();
        w.step();
        // All five setters run in every case, even under keyboard controls, where the axes must
        // stay at 0.
        controls->setGas(c.gas);
        controls->setBrake(c.brake);
        controls->setLeft(c.left);
        controls->setRight(c.right);
        controls->setSteering(c.wheel);
        w.frames(2);
        EXPECT_FLOAT_EQ(in.getAxis(engine::kThrottleAxis), c.throttle);
        EXPECT_FLOAT_EQ(in.getAxis(engine::kBrakeAxis), c.brakeAxis);
        EXPECT_FLOAT_EQ(in.getAxis(engine::kSteerAxis), c.steer);
        // Switched off, it lets go of everything.
        controls->setEnabled(false);
        // No frame runs after the switch-off, so setEnabled itself has to clear the axes; in the
        // wheel row steer goes from -0.5 to 0 here.
        EXPECT_FLOAT_EQ(in.getAxis(engine::kThrottleAxis), 0);
        EXPECT_FLOAT_EQ(in.getAxis(engine::kBrakeAxis), 0);
        EXPECT_FLOAT_EQ(in.getAxis(engine::kSteerAxis), 0);
    }
}

// A press counts on the axes at once, so the machine gets it in that frame's fixed steps; a change of
// scheme counts from the controls' next update.
TEST(VehicleTouchControls, APressCountsAtOnceAndASchemeChangeByTheNextFrame) {
    testing_support::TestWorld w;
    engine::Input& in = w.input();
    in.vehicleSettings() = {ControllerType::Mobile, MobileInputMode::TouchButtons, false, 0.5f};
    auto* controls = w.rt().createObject("DrivingControls")->addComponent<engine::VehicleTouchControls>();
    w.step();
    controls->setRight(true);
    // Read without a step in between: the setter must reach the axis itself, not wait for an
    // update.
    EXPECT_FLOAT_EQ(in.getAxis(engine::kSteerAxis), 1);
    // Right stays held and the wheel was never turned, so once the step applies the new scheme
    // steer falls from 1 to 0.
    in.vehicleSettings().mobileInputMode = MobileInputMode::SteeringWheel;
    w.step();
    EXPECT_FLOAT_EQ(in.getAxis(engine::kSteerAxis), 0);
}

}  // namespace
