// The pad's menu focus: it starts on the button nearest the middle, moves to the nearest button in the
// pushed direction (D-pad or stick), skips buttons something covers, and A taps the focused button.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/hold_button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::PadAxis;
using engine::PadButton;
using ui_test::canvasJson;
using ui_test::Recorder;
using ui_test::rectJson;
using ui_test::UiWorld;

// A button at (x, y) from the screen's centre that sends its name's number to a recorder.
std::string buttonJson(const std::string& name, int x, int y, int value) {
    return rectJson(
        name,
        R"("sizeDelta": [160, 100], "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
            "]",
        R"({"type": "Image"}, {"type": "Recorder"}, {"type": "Button", "onClick": [{"target": {"ref": "Canvas/)" +
            name + R"("}, "component": "Recorder", "call": "Value", "arg": )" + std::to_string(value) +
            "}]}");
}

// A cross of buttons around a middle one, and a far one on the right that a cover hides.
std::string cross(bool covered) {
    std::string buttons = buttonJson("Middle", 0, 0, 0) + "," + buttonJson("Up", 0, 300, 1) + "," +
                          buttonJson("Down", 0, -300, 2) + "," + buttonJson("Left", -400, 0, 3) + "," +
                          buttonJson("Right", 400, 40, 4) + "," + buttonJson("FarRight", 800, 0, 5);
    if (covered)
        buttons += "," + rectJson("Cover", R"("sizeDelta": [300, 300], "anchoredPosition": [800, 0])",
                                  R"({"type": "Image"})");
    return "[" + canvasJson(buttons) + "]";
}

struct PadWorld : UiWorld {
    explicit PadWorld(bool covered = false) : UiWorld(cross(covered)) { input().feedPadConnected(true); }
    engine::Input& input() { return world->input(); }
    void tap(PadButton b) {
        input().feedPadButton(b, true);
        input().feedPadButton(b, false);
        world->frames(3);
    }
    std::string focus() {
        engine::SceneObject* f = ui->padFocus();
        return f ? f->name() : "(none)";
    }
};

TEST(PadFocus, MovesToTheNearestButtonThePadPointsAt) {
    PadWorld w;
    w.world->frames(2);
    EXPECT_EQ(w.focus(), "(none)");  // shown only once the pad is used
    w.tap(PadButton::X);             // any button puts the pad in use
    EXPECT_EQ(w.focus(), "Middle");
    struct Move {
        PadButton button;
        const char* to;
    } moves[] = {
        {PadButton::DPadUp, "Up"},       {PadButton::DPadUp, "Up"},  // nothing further up: it stays
        {PadButton::DPadDown, "Middle"}, {PadButton::DPadDown, "Down"},      {PadButton::DPadUp, "Middle"},
        {PadButton::DPadRight, "Right"}, {PadButton::DPadRight, "FarRight"}, {PadButton::DPadLeft, "Right"},
    };
    for (const Move& m : moves) {
        w.tap(m.button);
        EXPECT_EQ(w.focus(), m.to) << engine::padButtonName(m.button);
    }
    // The stick steps once per push, however long it is held.
    w.input().feedPadAxis(PadAxis::LeftX, -1);
    w.world->frames(10);
    EXPECT_EQ(w.focus(), "Middle");
    w.input().feedPadAxis(PadAxis::LeftX, 0);
    w.world->frames(2);
    w.input().feedPadAxis(PadAxis::LeftX, -1);
    w.world->frames(2);
    EXPECT_EQ(w.focus(), "Left");
    w.input().feedPadAxis(PadAxis::LeftX, 0);
    // A taps the focused button: its click and nothing else.
    w.tap(PadButton::A);
    w.world->frames(2);
    EXPECT_EQ(w.get<Recorder>("Canvas/Left").values, std::vector<float>({3}));
    EXPECT_TRUE(w.get<Recorder>("Canvas/Middle").values.empty());
    EXPECT_TRUE(w.input().padInUse());
    // The mouse takes over: the focus goes.
    w.input().feedMouseButton(1, true);
    w.world->frames(2);
    EXPECT_EQ(w.focus(), "(none)");
}

TEST(PadFocus, SkipsCoveredButtonsAndStaysOffWhereTheGameTurnsItOff) {
    PadWorld w(true);
    w.tap(PadButton::DPadRight);
    w.tap(PadButton::DPadRight);
    w.tap(PadButton::DPadRight);
    EXPECT_EQ(w.focus(), "Right");  // FarRight lies under the cover
    w.ui->setPadNavigation(false);
    w.world->frames(2);
    EXPECT_EQ(w.focus(), "(none)");
    w.tap(PadButton::A);
    EXPECT_TRUE(w.get<Recorder>("Canvas/Right").values.empty());
    // Unplugged, there is no focus either.
    w.ui->setPadNavigation(true);
    w.input().feedPadConnected(false);
    w.world->frames(2);
    EXPECT_EQ(w.focus(), "(none)");
}

}  // namespace
