// The touch pad's virtual axes, and the script's touch step with several fingers at once.
#include <gtest/gtest.h>

#include "app/script.hpp"
#include "engine/ui/touch_pad.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using ui_test::canvasJson;
using ui_test::rectJson;
using ui_test::UiWorld;

// Drags fingers over a touch pad and reads the result through engine::virtualAxis, then has the
// script's touch step move two fingers over the same scene. The pad is a 400x400 square in the
// middle of the 1920x1080 screen, so it covers x 760 to 1160 and y 340 to 740. Its two
// sensitivities differ, so swapped axes would show up in the numbers. Input is fed first and takes
// effect in the world step that follows.
std::string padScene() {
    return "[" +
           canvasJson(rectJson("Pad", R"("sizeDelta": [400, 400])",
                               R"({"type": "Image"}, {"type": "TouchPad", "horizontalSensitivity": 2,
                                   "verticalSensitivity": 0.5})")) +
           "]";
}

TEST(TouchPad, ADragOnThePadDrivesItsAxesForThatFrameOnly) {
    UiWorld w(padScene());
    auto& pad = w.get<engine::TouchPad>("Canvas/Pad");
    // The landing point only sets where the drag is measured from; the next frame's movement is
    // what drives the axes.
    w.finger({960, 540}, true);
    EXPECT_TRUE(pad.held());
    w.finger({980, 530}, true);
    // 20 px right and 10 down, read like a mouse axis (0.1 a pixel) times each sensitivity.
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Mouse X"), 20 * 0.1f * 2);
    // With y pointing up, going from 540 to 530 is a negative move: -10 * 0.1 * 0.5 = -0.5.
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Mouse Y"), -10 * 0.1f * 0.5f);
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Horizontal"), 0);
    w.finger({980, 530}, true);
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Mouse X"), 0) << "a still finger gives nothing";
    w.finger({980, 530}, false);
    EXPECT_FALSE(pad.held());
    // A finger that lands off the pad does not drive it.
    w.finger({100, 100}, true);
    // Both points lie left of and below the pad. Had the pad taken this finger, the 60 px would
    // have read as 60 * 0.1 * 2 = 12.
    w.finger({160, 100}, true);
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Mouse X"), 0);
}

TEST(TouchPad, WithoutAPadTheAxesAreTheInputSystemsOwn) {
    UiWorld w("[" + canvasJson("") + "]");
    // The first position and its step set the starting point, so the second frame holds a plain 30
    // px move.
    w.input().feedMousePosition({100, 100});
    w.world->step();
    w.input().feedMousePosition({130, 100});
    w.world->step();
    EXPECT_FLOAT_EQ(engine::virtualAxis(w.rt(), "Mouse X"), w.input().getAxis("Mouse X"));
    // Without this, the comparison above would also pass if both sides were zero.
    EXPECT_NE(engine::virtualAxis(w.rt(), "Mouse X"), 0);
}

TEST(ScriptTouch, SeveralFingersGoDownMoveAndLiftTogether) {
    UiWorld w(padScene());
    // Both keys accept a list of points for each finger. The passes share one world, so the second
    // relies on the first having lifted its fingers.
    for (const char* key : {"touch", "fingers"}) {
        SCOPED_TRACE(key);
        auto script = std::make_unique<app::ScriptRunner>();
        std::string err;
        std::string text = std::string(R"({"steps": [{")") + key +
                           R"(": [[[600, 300], [500, 300]], [[700, 300], [800, 300]]], "for": 0.5}]})";
        ASSERT_TRUE(script->parse(nlohmann::json::parse(text), err)) << err;
        auto* s = w.rt().addSystem(std::move(script));
        w.world->step();  // the script feeds after the input system has read this frame's events
        w.world->step();
        ASSERT_EQ(w.input().touchCount(), 2);
        EXPECT_EQ(w.input().getTouch(0).position, engine::Vec2(600, 300));
        EXPECT_EQ(w.input().getTouch(1).position, engine::Vec2(700, 300));
        // Each finger covers 100 px in 0.5 s, so at 0.25 s the first is near 550 and the second
        // near 750. At 200 px a second, the 4 px tolerance below allows 0.02 s of frame timing.
        w.world->run(0.25);
        ASSERT_EQ(w.input().touchCount(), 2);
        // Half way the fingers are spreading apart along their own points.
        EXPECT_NEAR(w.input().getTouch(0).position.x, 550, 4);
        EXPECT_NEAR(w.input().getTouch(1).position.x, 750, 4);
        // 0.65 s in all, past the 0.5 s of the step, so both fingers must be up.
        w.world->run(0.4);
        EXPECT_TRUE(s->finished());
        EXPECT_EQ(w.input().touchCount(), 0);
    }
}

TEST(ScriptTouch, MalformedFingerListsAreRefused) {
    // One bad finger refuses the whole step, even beside a good one. A flat list such as [[1, 2]]
    // is refused under "fingers", which wants one more level of nesting, though "touch" takes it
    // as the path of a single finger.
    struct Case {
        const char* step;
        const char* says;
    } cases[] = {
        {R"({"touch": [[[1, 2]], [[3]]], "for": 1})",
         "/steps/0: touch needs a list of [x, y] points for each finger"},
        {R"({"touch": [[[1, 2]], []], "for": 1})",
         "/steps/0: touch needs a list of [x, y] points for each finger"},
        {R"({"fingers": [], "for": 1})", "/steps/0: touch needs a list of [x, y] points for each finger"},
        {R"({"fingers": [[1, 2]], "for": 1})",
         "/steps/0: touch needs a list of [x, y] points for each finger"},
        {R"({"fingers": [[[1, 2]]]})", "/steps/0: touch needs \"for\" seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        app::ScriptRunner s;
        std::string err;
        EXPECT_FALSE(s.parse(nlohmann::json::parse(std::string(R"({"steps": [)") + c.step + "]}"), err));
        EXPECT_EQ(err, c.says);
    }
}

}  // namespace
