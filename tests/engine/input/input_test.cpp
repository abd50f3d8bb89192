// Touch phases, the mouse as finger 0, axes, the back key and the stand-in tilt.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/script.hpp"
#include "engine/input/input.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using testing_support::TestWorld;

// Each row of the table is one frame: feed or don't, step, then compare the first touch. The phase
// follows the change in position, so feeding (15, 20) a second time gives Stationary with a zero
// delta, and the lift at (18, 20) still reports its last movement, (3, 0). An ended finger stays
// listed for that one frame, and the last row sees it gone.
TEST(Input, AFingerGoesThroughBeganMovedStationaryEndedThenIsGone) {
    TestWorld w;
    // When count is 0 the phase, pos and delta of a row are not looked at, and down means nothing
    // without a feed.
    struct Step {
        std::optional<Vec2> feed;  // none: nothing fed this frame
        bool down;
        int count;
        TouchPhase phase;
        Vec2 pos, delta;
    } steps[] = {
        {Vec2(10, 10), true, 1, TouchPhase::Began, {10, 10}, {0, 0}},
        {std::nullopt, true, 1, TouchPhase::Stationary, {10, 10}, {0, 0}},
        {Vec2(15, 20), true, 1, TouchPhase::Moved, {15, 20}, {5, 10}},
        {Vec2(15, 20), true, 1, TouchPhase::Stationary, {15, 20}, {0, 0}},
        {Vec2(18, 20), false, 1, TouchPhase::Ended, {18, 20}, {3, 0}},
        {std::nullopt, false, 0, TouchPhase::Ended, {}, {}},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.feed) w.input().feedTouch(3, *s.feed, s.down);
        w.step();
        // This has to be an ASSERT: the lines below read touch 0, which must exist before it is
        // fetched.
        ASSERT_EQ(w.input().touchCount(), s.count);
        if (!s.count) continue;
        const engine::Touch& t = w.input().getTouch(0);
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, s.phase);
        EXPECT_EQ(t.position, s.pos);
        EXPECT_EQ(t.deltaPosition, s.delta);
    }
}

// A press and its release fed before one frame (a tap-to-click) are both seen, in order: the press on
// that frame, the release on the next. The same holds for keys and fingers, and across them.
TEST(Input, APressAndItsReleaseInOneFrameAreBothDelivered) {
    TestWorld w;
    auto& in = w.input();
    using engine::KeyCode;
    // Reduces each control to a way to feed it and a way to ask whether it is held, so one loop
    // can put them all through the same presses. The lambdas keep a reference to the input, so the
    // world must outlive this array.
    struct Control {
        const char* name;
        std::function<void(bool)> feed;
        std::function<bool()> held;
    } controls[] = {
        {"mouse", [&](bool d) { in.feedMouseButton(0, d); }, [&] { return in.getMouseButton(0); }},
        {"key", [&](bool d) { in.feedKey(KeyCode::Escape, d); }, [&] { return in.getKey(KeyCode::Escape); }},
        {"pad button", [&](bool d) { in.feedPadButton(engine::PadButton::X, d); },
         [&] { return in.getPadButton(engine::PadButton::X); }},
        {"finger",
         [&](bool d) {
             in.feedTouch(4, {70, 80}, d);
         },
         [&] {
             // An ended touch is still in the list on its last frame, so the count alone would
             // read as held there; the phase check makes the release frame read as not held.
             return in.touchCount() == 1 && in.getTouch(0).fingerId == 4 &&
                    in.getTouch(0).phase != TouchPhase::Ended;
         }},
    };
    for (auto& c : controls) {
        SCOPED_TRACE(c.name);
        // Two whole presses before one frame: down, up, down, up on four frames.
        for (int i = 0; i < 2; ++i) {
            // All four events are queued before any step, so the second press must also wait for
            // the first release to be delivered.
            c.feed(true);
            c.feed(false);
        }
        bool seen[4];
        for (bool& b : seen) {
            w.step();
            b = c.held();
        }
        EXPECT_TRUE(seen[0] && !seen[1] && seen[2] && !seen[3]);
        // The controls share one world. This extra frame lets the finger's ended touch, delivered
        // on the fourth, drop out of the list before anything else is fed.
        w.step();
    }
    // A finger's press and lift make a began touch, then an ended one, where it lifted.
    in.feedTouch(4, {70, 80}, true);
    // Lifted two pixels from where it was pressed, so the position checked below can only have
    // come from the lift.
    in.feedTouch(4, {72, 80}, false);
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, Vec2(72, 80));
    w.step();
    // What follows a release that has to wait waits with it: the order across controls holds.
    in.feedMouseButton(0, true);
    in.feedMouseButton(0, false);
    // The key has no release of its own to wait for, yet it arrives on the second frame together
    // with the mouse release queued ahead of it.
    in.feedKey(KeyCode::Space, true);
    w.step();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_FALSE(in.getKey(KeyCode::Space));
    w.step();
    EXPECT_TRUE(in.getMouseButtonUp(0));
    EXPECT_TRUE(in.getKeyDown(KeyCode::Space));
}

TEST(Input, TheLeftMouseButtonPlaysFingerZeroUnlessARealFingerIsDown) {
    TestWorld w;
    auto& in = w.input();
    in.feedMousePosition({100, 50});
    in.feedMouseButton(0, true);
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 0);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.getMouseButtonDown(0));
    in.feedMousePosition({130, 50});
    w.step();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3.0f);  // 30 pixels, a tenth per pixel like a desktop axis
    in.feedMouseButton(0, false);
    w.step();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.getMouseButtonUp(0));
    w.step();
    EXPECT_EQ(in.touchCount(), 0);

    // A real finger 0 lifting is reported where it lifted, not where the idle mouse is.
    in.feedTouch(0, {500, 400}, true);
    w.step();
    // The mouse was left at (130, 50), so a lift that took its position from the mouse would show
    // up in the check for (520, 400).
    in.feedTouch(0, {520, 400}, false);
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, Vec2(520, 400));

    in.setMouseAsTouch(false);
    in.feedMouseButton(0, true);
    // The button is never released, so a touch made from it would still be listed after the second
    // frame.
    w.frames(2);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, WheelBackKeyAndKeysForTilt) {
    TestWorld w;
    auto& in = w.input();
    // Two wheel steps read as 0.2 on the axis, a tenth for each.
    in.feedScroll(2);
    in.feedKey(engine::KeyCode::Escape, true);
    w.step();
    EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_TRUE(in.backKeyDown());
    w.step();
    EXPECT_FLOAT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);  // a wheel step lasts one frame
    EXPECT_FALSE(in.backKeyDown());                          // held, not pressed again

    EXPECT_EQ(in.acceleration(), engine::Vec3(0, -1, 0));  // lying flat
    in.setKeysTilt(true);
    in.feedKey(engine::KeyCode::RightArrow, true);
    w.step();
    EXPECT_GT(in.acceleration().x, 0.0f);
    // The right arrow went down on an earlier frame, so its release need not wait, and the left
    // press behind it lands on the same step.
    in.feedKey(engine::KeyCode::RightArrow, false);
    in.feedKey(engine::KeyCode::LeftArrow, true);
    w.step();
    EXPECT_LT(in.acceleration().x, 0.0f);
}

// Each driving axis is the strongest of the keys (while keyboard driving is on), the tilt (in tilt mode
// under mobile controls) and the open sources, clamped to its range.
TEST(Input, DrivingAxesTakeTheStrongestOfKeysTiltAndSources) {
    using engine::ControllerType;
    using engine::KeyCode;
    using engine::MobileInputMode;
    using Values = std::array<float, 4>;  // Throttle, Brake, Steer, Handbrake
    constexpr ControllerType Keyboard = ControllerType::Keyboard, Mobile = ControllerType::Mobile;
    constexpr MobileInputMode Buttons = MobileInputMode::TouchButtons, Tilt = MobileInputMode::Tilt;
    // Keys drive when type is Keyboard, or when it is Mobile with keyboardOnDesktop set. Strongest
    // means largest in size, sign kept: of 0.3 and -0.6 the steer is -0.6. Throttle, brake and
    // handbrake are clamped to 0..1 and steer to -1..1, so {3, -1, -5, 2} becomes {1, 0, -1, 1}.
    // Tilt steers at twice tiltX: 0.25 gives 0.5, and -2 gives -4, held to -1.
    struct Case {
        const char* what;
        ControllerType type;
        bool keyboardOnDesktop;
        MobileInputMode mode;
        std::vector<KeyCode> keys;
        float tiltX;
        std::vector<Values> sources;
        Values expected;
    } cases[] = {
        {"W, S, D, Space",
         Keyboard,
         false,
         Buttons,
         {KeyCode::W, KeyCode::S, KeyCode::D, KeyCode::Space},
         0,
         {},
         {1, 1, 1, 1}},
        {"the arrows",
         Keyboard,
         false,
         Buttons,
         {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow},
         0,
         {},
         {1, 1, -1, 0}},
        {"A and D cancel", Keyboard, false, Buttons, {KeyCode::A, KeyCode::D}, 0, {}, {0, 0, 0, 0}},
        {"keys on desktop", Mobile, true, Buttons, {KeyCode::W, KeyCode::A}, 0, {}, {1, 0, -1, 0}},
        {"no keyboard driving",
         Mobile,
         false,
         Buttons,
         {KeyCode::W, KeyCode::A, KeyCode::Space},
         0,
         {},
         {0, 0, 0, 0}},
        {"a source", Mobile, false, Buttons, {}, 0, {{0.5f, 0.25f, -0.4f, 0}}, {0.5f, 0.25f, -0.4f, 0}},
        {"out of range", Mobile, false, Buttons, {}, 0, {{3, -1, -5, 2}}, {1, 0, -1, 1}},
        {"the strongest source",
         Mobile,
         false,
         Buttons,
         {},
         0,
         {{0.2f, 0, 0.3f, 0}, {0.7f, 0, -0.6f, 0}},
         {0.7f, 0, -0.6f, 0}},
        {"keys over a source", Keyboard, false, Buttons, {KeyCode::D}, 0, {{0, 0, -0.4f, 0}}, {0, 0, 1, 0}},
        {"tilt", Mobile, false, Tilt, {}, 0.25f, {}, {0, 0, 0.5f, 0}},
        {"tilt past full", Mobile, false, Tilt, {}, -2, {}, {0, 0, -1, 0}},
        {"a source over tilt", Mobile, false, Tilt, {}, 0.1f, {{0, 0, -0.6f, 0}}, {0, 0, -0.6f, 0}},
        {"tilt outside tilt mode", Mobile, false, Buttons, {}, 0.25f, {}, {0, 0, 0, 0}},
        {"tilt under keyboard controls", Keyboard, false, Tilt, {}, 0.25f, {}, {0, 0, 0, 0}},
    };
    // Must stay in the order of Values, because the loops below pair a name with a value by index
    // alone.
    const char* names[] = {"Throttle", "Brake", "Steer", "Handbrake"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row, so that held keys and open sources do not carry over into the
        // next one.
        TestWorld w;
        auto& in = w.input();
        in.vehicleSettings().controllerType = c.type;
        in.vehicleSettings().keyboardOnDesktop = c.keyboardOnDesktop;
        in.vehicleSettings().mobileInputMode = c.mode;
        for (KeyCode k : c.keys) in.feedKey(k, true);
        // Fed on every row, with y at -1 as when lying flat; a tiltX of 0 therefore adds no
        // steering, even in tilt mode.
        in.feedAcceleration(engine::Vec3(c.tiltX, -1, 0));
        for (const Values& v : c.sources) {
            // Each set of values gets a source of its own. Through a shared one the second set
            // would overwrite the first, and there would be nothing to compare for strength.
            int source = in.openAxisSource();
            for (size_t a = 0; a < 4; ++a) in.setAxis(source, names[a], v[a]);
        }
        w.step();
        for (size_t a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(in.getAxis(names[a]), c.expected[a]) << names[a];
    }
}

// Unlike a wheel step, a source's value does not fade after a frame. Setting and closing show in
// getAxis without a step between, and closing one source uncovers the next strongest: 0.6 from the
// first gives way to 0.3 from the second.
TEST(Input, AnAxisSourceHoldsItsValuesUntilSetAgainOrClosed) {
    TestWorld w;
    auto& in = w.input();
    int a = in.openAxisSource(), b = in.openAxisSource();
    EXPECT_NE(a, b);
    in.setAxis(a, "Throttle", 0.6f);
    in.setAxis(b, "Throttle", 0.3f);
    in.setAxis(a, "Mouse X", 1);                    // not a driving axis: ignored
    EXPECT_FLOAT_EQ(in.getAxis("Throttle"), 0.6f);  // counts at once
    w.frames(3);
    EXPECT_FLOAT_EQ(in.getAxis("Throttle"), 0.6f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0);
    in.closeAxisSource(a);
    EXPECT_FLOAT_EQ(in.getAxis("Throttle"), 0.3f);
    in.setAxis(a, "Throttle", 1);  // closed: ignored
    EXPECT_FLOAT_EQ(in.getAxis("Throttle"), 0.3f);
    // An open source set to 0 adds nothing, so with the other one closed the axis is back at rest.
    in.setAxis(b, "Throttle", 0);
    EXPECT_FLOAT_EQ(in.getAxis("Throttle"), 0);
}

TEST(Input, AScriptedTouchMovesFingerZeroAlongItsPoints) {
    TestWorld w;
    auto script = std::make_unique<app::ScriptRunner>();
    std::string err;
    // 0.5 s at 1/60 s a frame along two segments of 100 pixels each.
    ASSERT_TRUE(script->parse(nlohmann::json::parse(R"({"steps": [
        {"touch": [[100, 100], [200, 100], [200, 200]], "for": 0.5}]})"),
                              err))
        << err;
    // The runtime takes over the script here and the unique_ptr is left empty, so the returned
    // pointer is what the test uses to ask whether it finished.
    auto* s = w.rt().addSystem(std::move(script));
    std::vector<TouchPhase> phases;
    std::vector<Vec2> positions;
    // Half a second is 30 frames, so 40 leaves some to spare and still ends the loop if the touch
    // never lifts. The size is tested first because back() on an empty vector is undefined.
    for (int i = 0; i < 40 && !(phases.size() && phases.back() == TouchPhase::Ended); ++i) {
        w.step();
        // Frames without a touch are left out, so the first entry is the frame on which the finger
        // came down.
        if (w.input().touchCount()) {
            phases.push_back(w.input().getTouch(0).phase);
            positions.push_back(w.input().getTouch(0).position);
        }
    }
    EXPECT_TRUE(s->finished());
    // Stops here if too little was recorded, which also keeps front() and back() below valid.
    ASSERT_GE(phases.size(), 20u);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(positions.front(), Vec2(100, 100));
    EXPECT_EQ(phases.back(), TouchPhase::Ended);
    EXPECT_EQ(positions.back(), Vec2(200, 200));
    // Leaves out the first and last entries, which are Began and Ended. With the finger moving on
    // every frame between, none may be Stationary.
    for (size_t i = 1; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], TouchPhase::Moved) << i;
    // Halfway through the time it is at the corner.
    bool passedCorner = false;
    // 200 pixels in 30 frames is about 6.7 a frame, so a tolerance of 7 catches a sample near the
    // corner even if none lands on it exactly. A finger cutting straight from the first point to
    // the last would stay well outside it.
    for (Vec2 p : positions)
        passedCorner = passedCorner || (std::abs(p.x - 200) < 7 && std::abs(p.y - 100) < 7);
    EXPECT_TRUE(passedCorner);
}

}  // namespace
