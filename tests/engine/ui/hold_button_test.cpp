// Hold buttons and the steering wheel: press and release from the mouse, touches and the script.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "engine/ui/hold_button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

// A hold button whose press sends 1 and release 0 to a recorder on the same object.
std::string holdJson(const std::string& name, int x) {
    // The entry stays open after "arg", so the caller appends the number and the closing brace: 1
    // for the press list, 0 for the release list.
    std::string send =
        R"({"target": {"ref": "Canvas/)" + name + R"("}, "component": "Recorder", "call": "Value", "arg": )";
    // The x offset counts from the canvas centre. At 200 wide, a button at -400 covers x 460 to
    // 660 on a 1920 wide screen.
    return rectJson(name, R"("sizeDelta": [200, 200], "anchoredPosition": [)" + std::to_string(x) + ", 0]",
                    R"({"type": "Image"}, {"type": "Recorder"}, {"type": "HoldButton", "onPress": [)" + send +
                        "1}], \"onRelease\": [" + send + "0}]}");
}

std::string twoButtons() { return "[" + canvasJson(holdJson("A", -400) + "," + holdJson("B", 400)) + "]"; }

// Screen centres of the two buttons on the 1920x1080 screen.
const Vec2 kA{560, 540}, kB{1360, 540};

// Each input source gets a fresh world, so values recorded in one round cannot leak into the next.
// All three must end in the same record: 1, then 0.
TEST(HoldButton, PressesAndReleasesFromTheMouseATouchAndTheScriptsHold) {
    enum class Via { Mouse, Touch, Script };
    for (Via via : {Via::Mouse, Via::Touch, Via::Script}) {
        SCOPED_TRACE(int(via));
        UiWorld w(twoButtons());
        auto& rec = w.get<Recorder>("Canvas/A");
        auto& button = w.get<engine::HoldButton>("Canvas/A");
        if (via == Via::Mouse) {
            w.input().feedMousePosition(kA);
            w.input().feedMouseButton(0, true);
            w.world->frames(5);
        } else if (via == Via::Touch) {
            w.input().feedTouch(3, kA, true);
            w.world->frames(5);
        } else {
            // The script holds for 0.5 and the run below stops at 0.25, so the checks that follow
            // fall in the middle of the hold.
            auto script = std::make_unique<app::ScriptRunner>();
            std::string err;
            ASSERT_TRUE(
                script->parse(nlohmann::json::parse(R"({"steps": [{"hold": "Canvas/A", "for": 0.5}]})"), err))
                << err;
            // The move leaves this pointer null, so parsing has to come first.
            w.rt().addSystem(std::move(script));
            w.world->run(0.25);
        }
        // Held: one press, no release yet, and the other button untouched.
        EXPECT_TRUE(button.held());
        EXPECT_EQ(rec.values, std::vector<float>({1}));
        // The script has no line of its own here: its hold runs out at 0.5, within the next run,
        // which goes on to 0.75.
        if (via == Via::Mouse) w.input().feedMouseButton(0, false);
        if (via == Via::Touch) w.input().feedTouch(3, kA, false);
        w.world->run(0.5);
        EXPECT_FALSE(button.held());
        EXPECT_EQ(rec.values, std::vector<float>({1, 0}));
        // Staying down over several frames still counts as a single press.
        EXPECT_EQ(button.pressCount(), 1);
        EXPECT_TRUE(w.get<Recorder>("Canvas/B").values.empty());
    }
}

TEST(HoldButton, TwoFingersHoldTwoButtonsAtOnceAndLetGoOneByOne) {
    UiWorld w(twoButtons());
    auto& a = w.get<Recorder>("Canvas/A");
    auto& b = w.get<Recorder>("Canvas/B");
    // The ids 1 and 2 keep the fingers apart, and each release must repeat the id of its press.
    w.input().feedTouch(1, kA, true);
    w.input().feedTouch(2, kB, true);
    w.world->frames(3);
    EXPECT_EQ(a.values, std::vector<float>({1}));
    EXPECT_EQ(b.values, std::vector<float>({1}));
    w.input().feedTouch(1, kA, false);
    w.world->frames(3);
    EXPECT_EQ(a.values, std::vector<float>({1, 0}));
    EXPECT_EQ(b.values, std::vector<float>({1}));
    EXPECT_TRUE(w.get<engine::HoldButton>("Canvas/B").held());
    w.input().feedTouch(2, kB, false);
    w.world->frames(2);
    EXPECT_EQ(b.values, std::vector<float>({1, 0}));
}

TEST(HoldButton, TwoFingersOnOneButtonReleaseItOnlyWhenBothAreUp) {
    UiWorld w(twoButtons());
    auto& a = w.get<Recorder>("Canvas/A");
    w.input().feedTouch(1, kA, true);
    // 50 units off centre is still inside, as the button reaches 100 each way.
    w.input().feedTouch(2, kA + Vec2(50, 50), true);
    w.world->frames(2);
    w.input().feedTouch(1, kA, false);
    w.world->frames(2);
    // The second finger added no press of its own, and lifting the first sent no release.
    EXPECT_EQ(a.values, std::vector<float>({1}));
    w.input().feedTouch(2, kA + Vec2(50, 50), false);
    w.world->frames(2);
    EXPECT_EQ(a.values, std::vector<float>({1, 0}));
}

TEST(HoldButton, AFingerSlidingOffOrTheButtonSwitchedOffOrHiddenReleasesIt) {
    enum class How { SlideOff, SwitchOff, Hide };
    for (How how : {How::SlideOff, How::SwitchOff, How::Hide}) {
        SCOPED_TRACE(int(how));
        UiWorld w(twoButtons());
        auto& a = w.get<Recorder>("Canvas/A");
        auto& button = w.get<engine::HoldButton>("Canvas/A");
        w.input().feedTouch(0, kA, true);
        w.world->frames(2);
        if (how == How::SlideOff) {
            // Still down, now well outside the button (it is 200 wide).
            w.input().feedTouch(0, kA + Vec2(60, 0), true);
            w.world->frames(1);
            // At 60 off centre the finger is within the half width of 100, so the hold goes on.
            EXPECT_EQ(a.values, std::vector<float>({1}));
            // x 860 is past A's edge at 660 and short of B's at 1260, so the finger is on neither
            // button.
            w.input().feedTouch(0, kA + Vec2(300, 0), true);
            w.world->frames(1);
        } else if (how == How::SwitchOff) {
            // No frame runs between this call and the checks, so the release has to be sent during
            // the call itself. The same goes for hiding the object below.
            button.setInteractable(false);
        } else {
            w.obj("Canvas/A").setActive(false);
        }
        EXPECT_EQ(a.values, std::vector<float>({1, 0}));
        EXPECT_FALSE(button.held());
        // Lifting later sends nothing more.
        w.input().feedTouch(0, kA + Vec2(300, 0), false);
        w.world->frames(2);
        EXPECT_EQ(a.values, std::vector<float>({1, 0}));
    }
}

TEST(SteeringWheel, TurnsWithTheDraggingFingerAndSpringsBack) {
    std::string send =
        R"({"target": {"ref": "Canvas/Wheel"}, "component": "Recorder", "call": "Value", "dynamic": true})";
    // At a return speed of 360, a wheel turned by 90 degrees needs 0.25 to straighten.
    UiWorld w(
        "[" +
        canvasJson(rectJson(
            "Wheel", R"("sizeDelta": [400, 400])",
            R"({"type": "Image"}, {"type": "Recorder"}, {"type": "SteeringWheel", "maxAngle": 180, "returnSpeed": 360, "onValueChanged": [)" +
                send + "]}")) +
        "]");
    auto& wheel = w.get<engine::SteeringWheel>("Canvas/Wheel");
    const Vec2 c{960, 540};
    // Grab the top of the wheel and sweep a quarter turn clockwise to its right side, in steps.
    w.input().feedTouch(0, c + Vec2(0, 150), true);
    w.world->frames(1);
    // Sine for x and cosine for y measure the angle clockwise from the top: 0 gives (0, 150) and
    // 90 gives (150, 0). The radius of 150 stays inside the wheel's half size of 200.
    for (int deg = 15; deg <= 90; deg += 15) {
        float r = glm::radians(float(deg));
        w.input().feedTouch(0, c + Vec2(150 * std::sin(r), 150 * std::cos(r)), true);
        w.world->frames(1);
    }
    EXPECT_NEAR(wheel.value(), 0.5f, 0.02f);  // 90 of 180 degrees, to the right
    // This stops the test on an empty list, where calling back() would be undefined.
    ASSERT_FALSE(w.get<Recorder>("Canvas/Wheel").values.empty());
    EXPECT_NEAR(w.get<Recorder>("Canvas/Wheel").values.back(), 0.5f, 0.02f);
    // Held still, it stays turned; let go, it comes back to straight.
    w.world->run(0.5);
    EXPECT_NEAR(wheel.value(), 0.5f, 0.02f);
    w.input().feedTouch(0, c + Vec2(150, 0), false);
    // 0.6 is more than the 0.25 the return takes, so the value can be compared with exactly zero.
    w.world->run(0.6);
    EXPECT_EQ(wheel.value(), 0.0f);
    EXPECT_EQ(w.get<Recorder>("Canvas/Wheel").values.back(), 0.0f);
    // The other way turns left, and never past full lock.
    w.input().feedTouch(0, c + Vec2(0, 150), true);
    w.world->frames(1);
    // The sweep ends 300 degrees to the left, the same spot as 60 to the right. Position alone
    // would read as about 0.33, so reaching -1 depends on following the turn step by step and
    // stopping at 180.
    for (int deg = 15; deg <= 300; deg += 15) {
        float r = glm::radians(float(-deg));
        w.input().feedTouch(0, c + Vec2(150 * std::sin(r), 150 * std::cos(r)), true);
        w.world->frames(1);
    }
    EXPECT_EQ(wheel.value(), -1.0f);
}

}  // namespace
