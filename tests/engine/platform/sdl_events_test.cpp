// Window events become input, screen and application notifications (no display needed: the events are
// made by hand).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/registration.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/window.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::KeyCode;
using engine::Vec2;

// Writes each notification into one string in order of arrival, so a single comparison checks
// which ones came, in what order and how often. Each word ends in a space, so expected strings do
// too.
class AppListener : public engine::Component {
  public:
    std::string log;
    void onApplicationPause(bool p) override { log += p ? "pause " : "resume "; }
    void onApplicationFocus(bool f) override { log += f ? "focus " : "unfocus "; }
};

struct Fixture {
    testing_support::TestWorld w{testing_support::realAssets(),
                                 [](engine::Registry& r) { r.type<AppListener>("AppListener"); }};
    AppListener* listener = nullptr;
    // Passed to every applySdlEvent call, so it has to outlive a single event: a repeated minimise
    // or restore can only be told from the first by what was kept here. Each test builds its own
    // Fixture and starts from false.
    bool minimised = false;
    Fixture() {
        listener = w.rt().createObject("L")->addComponent<AppListener>();
        w.step();
    }
    // Returns true when the event asks to quit. The 800 by 600 size is what mouse rows are flipped
    // against and finger fractions are scaled by, so the positions expected below depend on it.
    bool apply(const SDL_Event& e) {
        return engine::applySdlEvent(e, {&w.rt(), &w.input(), nullptr}, 800, 600, minimised);
    }
};

SDL_Event windowEvent(Uint8 what) {
    // Zeroed first, so fields the test doesn't set read as 0 rather than garbage.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

TEST(SdlEvents, WindowStateBecomesApplicationNotificationsAndCloseAsksToQuit) {
    Fixture f;
    EXPECT_FALSE(f.apply(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
    f.apply(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    f.apply(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // told once
    f.apply(windowEvent(SDL_WINDOWEVENT_RESTORED));
    f.apply(windowEvent(SDL_WINDOWEVENT_RESTORED));  // restoring a window that was not minimised: nothing
    f.apply(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Six events leave four words, as the second minimise and the second restore add nothing.
    EXPECT_EQ(f.listener->log, "unfocus pause resume focus ");
    EXPECT_TRUE(f.apply(windowEvent(SDL_WINDOWEVENT_CLOSE)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(f.apply(quit));
}

TEST(SdlEvents, KeysMouseAndFingersReachInputWithYUp) {
    Fixture f;
    auto& in = f.w.input();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    // Only the scancode is filled in and the keysym's sym stays 0, so the key has to be found from
    // its physical position.
    k.key.keysym.scancode = SDL_SCANCODE_W;
    f.apply(k);
    k.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    f.apply(k);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 100;
    m.button.y = 0;  // the top row
    f.apply(m);
    SDL_Event t{};
    t.type = SDL_FINGERDOWN;
    t.tfinger.fingerId = 12;
    t.tfinger.x = 0.25f;
    t.tfinger.y = 0.75f;
    f.apply(t);
    // Events are applied first and read after a step, which is when the down and up queries show
    // them.
    f.w.step();
    EXPECT_TRUE(in.getKey(KeyCode::W));
    EXPECT_TRUE(in.backKeyDown());
    EXPECT_TRUE(in.getMouseButtonDown(0));
    // SDL counts rows down from the top, so row 0 of 600 becomes 600 - 1 - 0 = 599, while x is
    // unchanged.
    EXPECT_EQ(in.mousePosition(), Vec2(100, 599));
    // The real finger wins over the mouse for finger ids; it lands a quarter across, a quarter up.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 2);
    // x is 0.25 * 800 = 200, and y is flipped before scaling: (1 - 0.75) * 600 = 150.
    EXPECT_EQ(in.getTouch(0).position, Vec2(200, 150));

    // Losing focus lets go of everything held.
    f.apply(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    f.w.step();
    EXPECT_FALSE(in.getKey(KeyCode::W));
    EXPECT_TRUE(in.getMouseButtonUp(0));
    // The ended touch can still be read in the step that reports its release.
    EXPECT_EQ(in.getTouch(0).phase, engine::TouchPhase::Ended);

    // The back key shares Escape's code, and a key with no counterpart gives None.
    struct Key {
        SDL_Scancode sc;
        KeyCode k;
    } keys[] = {{SDL_SCANCODE_A, KeyCode::A},
                {SDL_SCANCODE_0, KeyCode::Alpha0},
                {SDL_SCANCODE_5, KeyCode::Alpha5},
                {SDL_SCANCODE_F12, KeyCode::F12},
                {SDL_SCANCODE_UP, KeyCode::UpArrow},
                {SDL_SCANCODE_AC_BACK, KeyCode::Escape},
                {SDL_SCANCODE_PRINTSCREEN, KeyCode::None}};
    for (auto& c : keys) EXPECT_EQ(engine::keyFromScancode(c.sc), c.k) << SDL_GetScancodeName(c.sc);
}

}  // namespace

namespace {

TEST(SdlEvents, ControllerButtonsAndAxesReachInputWithSticksYUp) {
    Fixture f;
    auto& in = f.w.input();
    // No device event is sent here, so the pad is announced to the input directly.
    in.feedPadConnected(true);
    in.setPadDeadZone(0);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    f.apply(b);
    struct Axis {
        Uint8 sdl;
        // Full deflection is 32767, so 16384 gives about 0.50002, inside the 1e-3 tolerance. LeftY
        // also changes sign: -32767 reads as 1.
        Sint16 value;
        engine::PadAxis ours;
        float want;
    } axes[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, -32767, engine::PadAxis::LeftY, 1.0f},  // pushed forward: up
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, engine::PadAxis::RightX, 0.5f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, engine::PadAxis::RightTrigger, 1.0f},
    };
    for (const Axis& a : axes) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a.sdl;
        e.caxis.value = a.value;
        f.apply(e);
    }
    f.w.step();
    EXPECT_TRUE(in.getPadButtonDown(engine::PadButton::DPadLeft));
    EXPECT_TRUE(in.padInUse());
    for (const Axis& a : axes)
        EXPECT_NEAR(in.rawPadAxis(a.ours), a.want, 1e-3) << engine::padAxisName(a.ours);
    // Reuses the press event with only its type changed, so the release names the same button.
    b.type = SDL_CONTROLLERBUTTONUP;
    f.apply(b);
    f.w.step();
    EXPECT_TRUE(in.getPadButtonUp(engine::PadButton::DPadLeft));
    // Every SDL button has a name of ours.
    for (int i = 0; i < SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1; ++i)
        EXPECT_NE(engine::padButtonFromSdl(i), engine::PadButton::Count) << i;
}

}  // namespace
