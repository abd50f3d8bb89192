// Real touches from the window: finger events pushed through SDL's own event queue into a real window
// (under Xvfb, which has no touch device) reach the UI as a phone's fingers do, several at once.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/window.hpp"
#include "engine/ui/hold_button.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

std::string holdJson(const std::string& name, int x) {
    std::string send =
        R"({"target": {"ref": "Canvas/)" + name + R"("}, "component": "Recorder", "call": "Value", "arg": )";
    return rectJson(name, R"("sizeDelta": [200, 200], "anchoredPosition": [)" + std::to_string(x) + ", 0]",
                    R"({"type": "Image"}, {"type": "Recorder"}, {"type": "HoldButton", "onPress": [)" + send +
                        "1}], \"onRelease\": [" + send + "0}]}");
}

// One finger event into SDL's queue, at a point of the drawable in pixels (y up, as the game counts).
void pushFinger(Uint32 type, SDL_FingerID finger, Vec2 p, const engine::Window& win) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = p.x / static_cast<float>(win.width());
    e.tfinger.y = 1.0f - p.y / static_cast<float>(win.height());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Without a display, runs this same test again inside a fresh virtual one.
bool ranUnderXvfb(const char* filter) {
    if (haveDisplay()) return false;
    if (!testing_support::haveCommand("Xvfb")) {
        ADD_FAILURE() << "Xvfb is not installed";
        return true;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string out;
    int rc = testing_support::runCommand(std::string(GW_SOURCE_DIR) +
                                             "/tests/support/xvfb-run-free -s '-screen 0 2560x1440x24' " +
                                             self + " --gtest_filter=" + filter + " 2>&1",
                                         out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    return true;
}

TEST(WindowTouch, FingersFromTheWindowHoldTwoControlsAtOnceAndPinch) {
    if (ranUnderXvfb("WindowTouch.FingersFromTheWindowHoldTwoControlsAtOnceAndPinch")) return;
    UiWorld w("[" + canvasJson(holdJson("Pedal", -400) + "," + holdJson("Steer", 400)) + "]");
    engine::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    std::string err;
    auto win = engine::Window::open(o, err);
    ASSERT_TRUE(win) << err;
    w.render->setScreenSize(win->width(), win->height());
    const engine::EventTargets to{&w.rt(), &w.input(), w.render};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            win->pumpEvents(to);
            w.world->step();
        }
    };
    frames(1);
    Vec2 pedal, steer;
    ASSERT_TRUE(engine::ui::screenCenterOf(*w.rt().find("Canvas/Pedal"), pedal));
    ASSERT_TRUE(engine::ui::screenCenterOf(*w.rt().find("Canvas/Steer"), steer));
    auto& pedalRec = w.get<Recorder>("Canvas/Pedal");
    auto& steerRec = w.get<Recorder>("Canvas/Steer");

    // A finger on the pedal, then another on the steering control while the first stays down.
    pushFinger(SDL_FINGERDOWN, 101, pedal, *win);
    frames(2);
    pushFinger(SDL_FINGERDOWN, 202, steer, *win);
    frames(2);
    EXPECT_EQ(pedalRec.values, std::vector<float>({1}));
    EXPECT_EQ(steerRec.values, std::vector<float>({1}));
    EXPECT_EQ(w.input().touchCount(), 2);
    // The steering finger lifts; the pedal is still held.
    pushFinger(SDL_FINGERUP, 202, steer, *win);
    frames(2);
    EXPECT_EQ(steerRec.values, std::vector<float>({1, 0}));
    EXPECT_TRUE(w.get<engine::HoldButton>("Canvas/Pedal").held());
    pushFinger(SDL_FINGERUP, 101, pedal, *win);
    frames(2);
    EXPECT_EQ(pedalRec.values, std::vector<float>({1, 0}));

    // A pinch: two fingers apart from the middle, both moving in the same frames.
    const Vec2 mid(static_cast<float>(win->width()) / 2, static_cast<float>(win->height()) / 4);
    pushFinger(SDL_FINGERDOWN, 1, mid - Vec2(50, 0), *win);
    pushFinger(SDL_FINGERDOWN, 2, mid + Vec2(50, 0), *win);
    frames(1);
    ASSERT_EQ(w.input().touchCount(), 2);
    float spread = 0;
    for (float step = 1; step <= 4; ++step) {
        pushFinger(SDL_FINGERMOTION, 1, mid - Vec2(50.0f + 40.0f * step, 0), *win);
        pushFinger(SDL_FINGERMOTION, 2, mid + Vec2(50.0f + 40.0f * step, 0), *win);
        frames(1);
        ASSERT_EQ(w.input().touchCount(), 2);
        const engine::Touch& a = w.input().getTouch(0);
        const engine::Touch& b = w.input().getTouch(1);
        EXPECT_EQ(a.phase, engine::TouchPhase::Moved);
        EXPECT_EQ(b.phase, engine::TouchPhase::Moved);
        const float now = std::abs(b.position.x - a.position.x);
        EXPECT_GT(now, spread);
        EXPECT_NEAR(now, 100.0f + 80.0f * step, 2.0f);
        spread = now;
    }
    pushFinger(SDL_FINGERUP, 1, mid, *win);
    pushFinger(SDL_FINGERUP, 2, mid, *win);
    frames(2);
    EXPECT_EQ(w.input().touchCount(), 0);
    // No finger pressed either control in the pinch.
    EXPECT_EQ(pedalRec.values.size(), 2u);
}

}  // namespace

namespace {

// F11 and Alt+Enter switch fullscreen in the window itself, and are not keys the game then sees.
TEST(WindowKeys, F11AndAltEnterSwitchFullscreen) {
    if (ranUnderXvfb("WindowKeys.F11AndAltEnterSwitchFullscreen")) return;
    testing_support::TestWorld w;
    engine::WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    std::string err;
    auto win = engine::Window::open(o, err);
    ASSERT_TRUE(win) << err;
    const engine::EventTargets to{&w.rt(), &w.input(), nullptr};
    auto press = [&](SDL_Scancode sc, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        win->pumpEvents(to);
        w.step();
    };
    EXPECT_FALSE(win->fullscreen());
    press(SDL_SCANCODE_F11, KMOD_NONE);
    EXPECT_TRUE(win->fullscreen());
    EXPECT_FALSE(w.input().getKey(engine::KeyCode::F11));
    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(win->fullscreen());
    EXPECT_FALSE(w.input().getKey(engine::KeyCode::Return));
    // Enter alone is an ordinary key.
    press(SDL_SCANCODE_RETURN, KMOD_NONE);
    EXPECT_FALSE(win->fullscreen());
    EXPECT_TRUE(w.input().getKey(engine::KeyCode::Return));
}

}  // namespace

namespace {

// A pad plugged in while the game runs is picked up, its buttons and sticks reach the input layer, and
// unplugged it is dropped with its buttons let go: SDL's virtual game controller plays the device.
TEST(WindowPads, APadPluggedInAndOutMidGameIsPickedUpAndDropped) {
    if (ranUnderXvfb("WindowPads.APadPluggedInAndOutMidGameIsPickedUpAndDropped")) return;
    testing_support::TestWorld w;
    engine::WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    std::string err;
    auto win = engine::Window::open(o, err);
    ASSERT_TRUE(win) << err;
    const engine::EventTargets to{&w.rt(), &w.input(), nullptr};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            SDL_JoystickUpdate();
            win->pumpEvents(to);
            w.step();
        }
    };
    auto& in = w.input();
    frames(2);
    ASSERT_EQ(in.padsConnected(), 0);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    frames(2);
    EXPECT_EQ(in.padsConnected(), 1);
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_TRUE(joy);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1), 0) << SDL_GetError();
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767), 0) << SDL_GetError();
    frames(2);
    EXPECT_TRUE(in.getPadButton(engine::PadButton::A));
    EXPECT_NEAR(in.rawPadAxis(engine::PadAxis::LeftY), 1.0f, 1e-3);  // pushed forward reads up
    EXPECT_TRUE(in.padInUse());
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    frames(3);
    EXPECT_EQ(in.padsConnected(), 0);
    EXPECT_FALSE(in.getPadButton(engine::PadButton::A));
    EXPECT_EQ(in.rawPadAxis(engine::PadAxis::LeftY), 0.0f);
}

}  // namespace
