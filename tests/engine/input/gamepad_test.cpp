// The gamepad as the input layer holds it: dead zones, plugging in and out, the back key, and which
// device the player is using.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using engine::PadAxis;
using engine::PadButton;
using testing_support::TestWorld;

TEST(Gamepad, TheDeadZoneIsACircleAndTheRestOfTheTravelStillReachesFull) {
    struct Case {
        float deadZone, x, y;
        float wantX, wantY;
    } cases[] = {
        {0.2f, 0.15f, 0.0f, 0.0f, 0.0f},   // inside: rest
        {0.2f, 0.12f, 0.12f, 0.0f, 0.0f},  // inside on a diagonal (0.17 from the centre)
        {0.2f, 0.6f, 0.0f, 0.5f, 0.0f},    // halfway through what is left
        {0.2f, 1.0f, 0.0f, 1.0f, 0.0f},    // full
        {0.2f, -1.0f, 0.0f, -1.0f, 0.0f},  // full the other way
        {0.0f, 0.3f, -0.4f, 0.3f, -0.4f},  // no dead zone: as fed
        {0.5f, 0.0f, 0.75f, 0.0f, 0.5f},   // a wide one
        {0.2f, 0.6f, 0.8f, 0.6f, 0.8f},    // full on a diagonal keeps its direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dead zone " << c.deadZone << " at " << c.x << ", " << c.y);
        TestWorld w;
        auto& in = w.input();
        in.setPadDeadZone(c.deadZone);
        in.feedPadAxis(PadAxis::LeftX, c.x);
        in.feedPadAxis(PadAxis::LeftY, c.y);
        w.step();
        EXPECT_NEAR(in.padAxis(PadAxis::LeftX), c.wantX, 1e-4);
        EXPECT_NEAR(in.padAxis(PadAxis::LeftY), c.wantY, 1e-4);
        EXPECT_FLOAT_EQ(in.rawPadAxis(PadAxis::LeftX), c.x);
    }
    // Triggers have their own: 0..1, never negative.
    TestWorld w;
    auto& in = w.input();
    in.setPadDeadZone(0.2f);
    in.feedPadAxis(PadAxis::RightTrigger, -0.5f);
    in.feedPadAxis(PadAxis::LeftTrigger, 0.6f);
    w.step();
    EXPECT_EQ(in.padAxis(PadAxis::RightTrigger), 0.0f);
    EXPECT_NEAR(in.padAxis(PadAxis::LeftTrigger), 0.5f, 1e-4);
    // Settings out of range are held to 0..0.9.
    in.setPadDeadZone(5);
    EXPECT_FLOAT_EQ(in.padDeadZone(), 0.9f);
    in.setPadDeadZone(-1);
    EXPECT_FLOAT_EQ(in.padDeadZone(), 0.0f);
}

TEST(Gamepad, UnpluggingTheLastPadLetsGoOfItsButtonsAndCentresItsSticks) {
    TestWorld w;
    auto& in = w.input();
    in.feedPadConnected(true);
    in.feedPadConnected(true);
    in.feedPadButton(PadButton::A, true);
    in.feedPadAxis(PadAxis::RightY, 1.0f);
    w.step();
    ASSERT_EQ(in.padsConnected(), 2);
    ASSERT_TRUE(in.getPadButton(PadButton::A));
    ASSERT_TRUE(in.padInUse());
    // One of two going keeps the state: the other may be the one held.
    in.feedPadConnected(false);
    w.step();
    EXPECT_EQ(in.padsConnected(), 1);
    // The last one going lets go, so nothing stays held by a pad that is gone.
    in.feedPadConnected(false);
    w.step();
    EXPECT_EQ(in.padsConnected(), 0);
    EXPECT_FALSE(in.getPadButton(PadButton::A));
    EXPECT_TRUE(in.getPadButtonUp(PadButton::A));
    EXPECT_EQ(in.padAxis(PadAxis::RightY), 0.0f);
    EXPECT_FALSE(in.padInUse());
    // Plugged in again, it works at once.
    in.feedPadConnected(true);
    in.feedPadButton(PadButton::Y, true);
    w.step();
    EXPECT_TRUE(in.getPadButtonDown(PadButton::Y));
}

TEST(Gamepad, BAndStartAreTheBackKeyAndTheLastDeviceTouchedIsTheOneInUse) {
    for (PadButton b : {PadButton::B, PadButton::Start}) {
        SCOPED_TRACE(engine::padButtonName(b));
        TestWorld w;
        auto& in = w.input();
        in.feedPadConnected(true);
        in.feedPadButton(b, true);
        in.feedPadButton(b, false);
        w.step();
        EXPECT_TRUE(in.backKeyDown());
        EXPECT_TRUE(in.padInUse());  // the key it stands for does not take the pad out of use
        w.step();
        EXPECT_TRUE(in.getKeyUp(KeyCode::Escape));
    }
    TestWorld w;
    auto& in = w.input();
    in.feedPadConnected(true);
    // A stick resting near its centre is not a player using the pad.
    in.feedPadAxis(PadAxis::LeftX, 0.1f);
    w.step();
    EXPECT_FALSE(in.padInUse());
    in.feedPadAxis(PadAxis::LeftX, 0.8f);
    w.step();
    EXPECT_TRUE(in.padInUse());
    in.feedKey(KeyCode::W, true);
    w.step();
    EXPECT_FALSE(in.padInUse());
    in.feedPadButton(PadButton::DPadUp, true);
    w.step();
    EXPECT_TRUE(in.padInUse());
    in.feedTouch(1, {5, 5}, true);
    w.step();
    EXPECT_FALSE(in.padInUse());
    // Names read back.
    for (int i = 0; i < static_cast<int>(PadButton::Count); ++i)
        EXPECT_EQ(engine::padButtonFromName(engine::padButtonName(static_cast<PadButton>(i))),
                  static_cast<PadButton>(i));
    for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i)
        EXPECT_EQ(engine::padAxisFromName(engine::padAxisName(static_cast<PadAxis>(i))),
                  static_cast<PadAxis>(i));
    EXPECT_EQ(engine::padButtonFromName("Z"), PadButton::Count);
}

}  // namespace

namespace {

TEST(Bindings, TheDefaultsNeedNoNumericPadOrFunctionKeysAndARebindMovesTheAction) {
    const engine::Bindings d = engine::Bindings::defaults();
    for (size_t a = 0; a < engine::Bindings::kActions; ++a)
        for (KeyCode k : d.keys[a]) {
            EXPECT_FALSE(k >= KeyCode::F1 && k <= KeyCode::F12)
                << engine::actionName(static_cast<engine::Action>(a));
            EXPECT_EQ(engine::actionFromName(engine::actionName(static_cast<engine::Action>(a))),
                      static_cast<engine::Action>(a));
        }
    TestWorld w;
    auto& in = w.input();
    in.feedKey(KeyCode::W, true);
    w.step();
    EXPECT_EQ(in.getAxis(engine::kThrottleAxis), 1.0f);
    engine::Bindings b = d;
    b.keys[static_cast<size_t>(engine::Action::Throttle)] = {KeyCode::I, KeyCode::None};
    in.setBindings(b);
    EXPECT_EQ(in.getAxis(engine::kThrottleAxis), 0.0f);  // W no longer drives
    in.feedKey(KeyCode::I, true);
    w.step();
    EXPECT_EQ(in.getAxis(engine::kThrottleAxis), 1.0f);
    EXPECT_EQ(in.keyPressedThisFrame(), KeyCode::I);
    w.step();
    EXPECT_EQ(in.keyPressedThisFrame(), KeyCode::None);
    in.feedPadButton(PadButton::RightShoulder, true);
    w.step();
    EXPECT_EQ(in.padButtonPressedThisFrame(), PadButton::RightShoulder);
}

}  // namespace
