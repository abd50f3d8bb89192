// The swipe classifiers and the swipe feed of the camera package, on fingers and a mouse fed straight
// into the input system.
#include <gtest/gtest.h>

#include "camera/swipe_camera_inputs.hpp"
#include "camera/swipe_controller.hpp"
#include "engine/services/camera_inputs.hpp"
#include "engine/ui/pointer_event.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Vec2;

// SwipeDirection is static in the classifiers, so it outlives the world that each test builds
// anew. A test that expects None therefore relies on the component clearing the value during its
// own frames, not on a fresh start.
struct Swipes : ::testing::Test {
    testing_support::TestWorld w;
    void SetUp() override { w.attachGame(); }
    // A finger from `from` to `from + d`: down, moved, lifted, one frame each.
    void touchSwipe(Vec2 from, Vec2 d) {
        // Each change gets its own step so that the components see the finger land, move and lift
        // in separate frames. Feeding two of them before one step would hide the earlier one.
        // Callers read the result after the lifting frame.
        w.input().feedTouch(0, from, true);
        w.step();
        w.input().feedTouch(0, from + d, true);
        w.step();
        w.input().feedTouch(0, from + d, false);
        w.step();
    }
    // The primary button pressed at `from`, dragged to `from + d` and released there.
    void mouseSwipe(Vec2 from, Vec2 d) {
        // The position is fed before the button so that the press is recorded at `from` and not
        // where the previous drag ended.
        w.input().feedMousePosition(from);
        w.input().feedMouseButton(0, true);
        w.step();
        w.input().feedMousePosition(from + d);
        w.step();
        w.input().feedMouseButton(0, false);
        w.step();
    }
    bool logged(const std::string& t) { return w.logs().has(engine::LogLevel::Info, t); }
};

TEST_F(Swipes, TouchesClassifyOnTheFourAxesVerticalFirst) {
    w.rt().createObject("S")->addComponent<SwipeController>();
    // Both classifiers watch the same finger and must agree. Their directions are different enum
    // types, hence the comparison through int below.
    w.rt().createObject("S1")->addComponent<SwipeController1>();
    struct Case {
        Vec2 d;
        Swipee dir;
        const char* line;
    } cases[] = {
        {{10, 10}, Swipee::Up, "Up!"},      {{10, -10}, Swipee::Down, "Down!"},
        {{-30, 5}, Swipee::Left, "Left"},   {{5, 0}, Swipee::Right, "Right"},
        {{4.9f, 0}, Swipee::None, nullptr},  // too short
    };
    // A move of (10, 10) is long enough on both axes and comes out as Up, since the vertical test
    // runs first. Exactly 5 pixels counts as a swipe and 4.9 does not. That last case follows a
    // Right, so its None also shows that the old direction was cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d.x << "," << c.d.y);
        w.logs().clear();
        touchSwipe({900, 300}, c.d);  // in the right half, where SwipeController1 listens
        EXPECT_EQ(SwipeController::SwipeDirection, c.dir);
        EXPECT_EQ(static_cast<int>(SwipeController1::SwipeDirection), static_cast<int>(c.dir));
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        } else {
            EXPECT_TRUE(w.logs().lines().empty());
        }
    }
}

TEST_F(Swipes, MouseDragsTakeTheNestedOrderAndTheResultLastsOneFrame) {
    // With the mouse no longer standing in for a finger, the drags below reach the mouse branch of
    // the classifier.
    w.input().setMouseAsTouch(false);
    w.rt().createObject("S")->addComponent<SwipeController>();
    struct Case {
        Vec2 d;
        Swipee dir;
        const char* line;
    } cases[] = {
        {{0, 40}, Swipee::UpRight, "UpRight"},  // unnormalised diagonals: straight up is UpRight
        {{0, -40}, Swipee::DownLeft, "DownLeft"},
        {{-40, 0}, Swipee::Left, "Left"},
        {{40, 0}, Swipee::Right, "Right"},
        {{-20, 40}, Swipee::UpRight, "UpRight"},  // x + y still above 0.25
        {{-40, 40}, Swipee::UpLeft, "UpLeft"},
        {{40, -40}, Swipee::DownRight, "DownRight"},
    };
    // For (-20, 40) the sum of x and y is positive, which still gives UpRight, while (-40, 40)
    // sums to 0 and gives UpLeft. (40, 0) has a positive sum too but must be Right, so the
    // straight sideways tests have to come before the diagonal ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        w.logs().clear();
        mouseSwipe({600, 300}, c.d);
        EXPECT_EQ(SwipeController::SwipeDirection, c.dir);
        EXPECT_TRUE(logged(c.line));
        // One more frame without input is enough to drop the direction, so users of it must read
        // it in the frame of the release.
        w.step();
        EXPECT_EQ(SwipeController::SwipeDirection, Swipee::None);
    }
}

TEST_F(Swipes, TheRightHalfClassifierIgnoresSwipesThatBeginOnTheLeft) {
    w.rt().createObject("S1")->addComponent<SwipeController1>();
    // Where the swipe starts decides, not where it goes: both touches move 100 pixels left, and
    // only the one starting at 1000 is classified.
    touchSwipe({300, 300}, {-100, 0});
    EXPECT_EQ(SwipeController1::SwipeDirection, Swipe1::None);
    touchSwipe({1000, 300}, {-100, 0});
    EXPECT_EQ(SwipeController1::SwipeDirection, Swipe1::Left);
    w.input().setMouseAsTouch(false);
    w.logs().clear();
    mouseSwipe({300, 300}, {0, 50});
    EXPECT_TRUE(logged("outside"));
    // Out-of-range directions are refused by name.
    auto* s1 = w.rt().findObjectOfType<SwipeController1>();
    // The cast makes a value that no enumerator has, to reach the fallback that logs instead of
    // acting.
    s1->Action(static_cast<Swipe1>(42));
    EXPECT_TRUE(w.logs().contains("direction"));
}

// The feed works between a package camera and two hold buttons. All of them are created and wired
// before the first step, so the feed finds them when it starts running.
struct Feed : Swipes {
    engine::OrbitCamera* pkg = nullptr;
    SwipeCameraInputs* feed = nullptr;
    engine::InputHoldButton *up = nullptr, *down = nullptr;
    void SetUp() override {
        // The base set-up attaches the game and has to run before any component is created.
        Swipes::SetUp();
        pkg = w.rt().createObject("PackageCamera")->addComponent<engine::OrbitCamera>();
        up = w.rt().createObject("ZoomUp")->addComponent<engine::InputHoldButton>();
        down = w.rt().createObject("ZoomDown")->addComponent<engine::InputHoldButton>();
        feed = w.rt().createObject("Feed")->addComponent<SwipeCameraInputs>();
        feed->scrollUpButton = up;
        feed->scrollDownButton = down;
        feed->candrag = true;
        w.step();
    }
};

TEST_F(Feed, ASwipeTurnsThePackageCameraAndFades) {
    EXPECT_TRUE(pkg->mobileInputsEnabled);
    w.input().feedTouch(0, {600, 300}, true);
    w.step();
    w.input().feedTouch(0, {640, 300}, true);
    w.step(0.02);
    EXPECT_EQ(SwipeCameraInputs::SwipeDirection, Swipe1::Right);
    // The camera receives its value before the fade of the same frame: 8 × 0.5 = 4 goes out, then
    // the stored 8 drops by a tenth (5 × 0.02) to 7.2, which is what turnInput returns.
    EXPECT_FLOAT_EQ(pkg->horizontalInput, 4);  // 8 × 0.5
    EXPECT_FLOAT_EQ(feed->turnInput().x, engine::lerp(8.0f, 0.0f, 5 * 0.02f));
    w.input().feedTouch(0, {640, 300}, false);
    w.frames(30);
    EXPECT_LT(std::abs(pkg->horizontalInput), 0.5f);
    // Vertical: a quarter of a degree a frame with the default sensitivity.
    w.input().feedTouch(0, {600, 300}, true);
    w.step();
    w.input().feedTouch(0, {600, 260}, true);
    w.step();
    EXPECT_EQ(SwipeCameraInputs::SwipeDirection, Swipe1::Down);
    EXPECT_FLOAT_EQ(pkg->verticalInput, -0.25f);
}

TEST_F(Feed, WithoutDragTheInputOnlyFadesAndTheZoomButtonsStillWork) {
    w.input().feedTouch(0, {600, 300}, true);
    w.step();
    w.input().feedTouch(0, {560, 300}, true);
    w.step();
    feed->Can_Drag(false);
    // The leftward swipe left a negative turn. After the drag is switched off, a rightward move
    // must not make it positive; it may only creep towards zero, which the two comparisons check.
    float x = feed->turnInput().x;
    w.input().feedTouch(0, {600, 300}, true);  // moving right would be classified Right
    w.step();
    EXPECT_LT(feed->turnInput().x, 0);
    EXPECT_GT(feed->turnInput().x, x);
    // Held zoom button: the scroll input is 0.01 × 0.5 a frame.
    w.input().feedTouch(0, {600, 300}, false);
    w.step();
    up->onPointerDown(engine::PointerEvent{});
    w.step();
    EXPECT_FLOAT_EQ(pkg->scrollInput, 0.005f);
    // The first button is released before the other is pressed, so that just one of them feeds the
    // scroll input.
    up->release();
    down->onPointerDown(engine::PointerEvent{});
    w.step();
    EXPECT_FLOAT_EQ(pkg->scrollInput, -0.005f);
}

TEST_F(Feed, TheMobileInputsIndexShowsOrHidesTheZoomButtons) {
    struct Case {
        // Index 0 hides the buttons, 1 and 2 show them, and 7 leaves them alone. The last needs
        // both starting states, since one alone could not tell "unchanged" from "set".
        int index;
        bool before, shown;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, true}, {7, false, false}, {7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        up->object().setActive(c.before);
        down->object().setActive(c.before);
        pkg->mobileInputsIndex = c.index;
        w.step();
        EXPECT_EQ(up->object().activeSelf(), c.shown);
        EXPECT_EQ(down->object().activeSelf(), c.shown);
    }
}

}  // namespace
